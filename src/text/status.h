#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace talvex {

// The one way an operation reports failure: success, or the message the user
// will see (GBK, shown as it stands). Callers must look at it.
class [[nodiscard]] Status {
  public:
    Status() = default;
    static Status Failure(std::string message)
    {
        Status status;
        status.m_message = std::move(message);
        return status;
    }

    bool Ok() const { return !m_message.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Empty on success.
    const std::string& Message() const
    {
        static const std::string kNone;
        return m_message ? *m_message : kNone;
    }

  private:
    std::optional<std::string> m_message;
};

namespace detail {

// Stops the program on a misuse of Result, in every build type: reading the
// value of a failure would otherwise read an empty optional, which is
// undefined and in release builds goes on with garbage.
[[noreturn]] inline void ResultMisuse(const char* what)
{
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

} // namespace detail

// A value, or the failure that kept it from being made. The value may be read
// only after Ok() has held; reading it from a failure stops the program.
template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Status failure) : m_status(std::move(failure))
    {
        // A success without a value would be neither: Ok() false, no message.
        if (m_status.Ok())
            detail::ResultMisuse("Result made from a successful Status without a value");
    }

    bool Ok() const { return m_value.has_value(); }
    explicit operator bool() const { return Ok(); }
    const Status& GetStatus() const { return m_status; }
    const std::string& Message() const { return m_status.Message(); }

    T& Value() { return Checked(); }
    const T& Value() const { return Checked(); }
    T& operator*() { return Checked(); }
    const T& operator*() const { return Checked(); }
    T* operator->() { return &Checked(); }
    const T* operator->() const { return &Checked(); }

  private:
    T& Checked()
    {
        if (!m_value)
            detail::ResultMisuse("the value of a failed Result was read");
        return *m_value;
    }
    const T& Checked() const
    {
        if (!m_value)
            detail::ResultMisuse("the value of a failed Result was read");
        return *m_value;
    }

    std::optional<T> m_value;
    Status m_status;
};

} // namespace talvex
