#pragma once

#include "text/xmltext.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvex {

class FlowList;

// A project document: root "TALVEX" with one "record" per block, each holding
// a copy of the block's CtrlNode element. An empty document (no root) is what a
// snapshot holds before it is first taken.
using ProjectDocument = std::optional<XmlElement>;

// Rebuilds target from the flowchart's blocks in FlowList order. Returns the
// reader's message when a block's node text cannot be parsed; target is then
// left as it was.
Status BuildProjectDocument(const FlowList& flowchart, XmlElement& target);
// The same from the blocks' node texts, in order.
Status BuildProjectDocument(const std::vector<std::string_view>& nodeTexts, XmlElement& target);

// The one serialisation; an empty document is the declaration line alone.
std::string SerialiseProject(const ProjectDocument& document);
// Whether SerialiseProject gives the same bytes for both; documents alike
// element by element are told so without writing either.
bool SameProjectText(const ProjectDocument& a, const ProjectDocument& b);

// A project file's bytes as SerialiseProject writes them, with the node text
// each block record was written from where that is known. A record's bytes
// follow from its node text alone, so a flowchart that still holds most of
// those texts is written and compared again by copying and comparing bytes,
// reading only the texts that differ.
class SavedProject {
  public:
    // The bytes of BuildProjectDocument on these texts, the records that
    // previous (may be null) knows the texts of at the start and at the end of
    // the column copied from it; the reader's message for the first text that
    // cannot be parsed.
    static Result<SavedProject> Write(const std::vector<std::string_view>& nodeTexts, const SavedProject* previous);
    // The bytes of a document that ReadProjectFile or BuildProjectDocument
    // has made, whose nodes therefore read back as themselves; record i's node
    // text is known where nodeTexts[i] is that node written out.
    static SavedProject OfDocument(const XmlElement& document, const std::vector<std::string_view>& nodeTexts);

    // Record by record, what OfDocument gives for a document that
    // ReadProjectFile has read and cut to its blocks (BlocksDocument), every
    // block's text its node written out: the file's records are taken one at
    // a time, and the whole document is never built.
    class Builder;

    // Whether Write would give other bytes for these texts; the reader's
    // message for the first text that cannot be parsed.
    Result<bool> DiffersFrom(const std::vector<std::string_view>& nodeTexts) const;
    const std::string& Bytes() const { return m_bytes; }
    // The node texts of all records, when every one is known.
    std::optional<std::vector<std::string_view>> NodeTexts() const;

  private:
    // The records at the start and at the end known to be written from the
    // same texts as these, at most all of the shorter of the two lists.
    std::pair<size_t, size_t> SharedEnds(const std::vector<std::string_view>& nodeTexts) const;
    bool Knows(size_t record, std::string_view nodeText) const;
    std::string_view RecordBytes(size_t first, size_t last) const;

    std::string m_bytes;
    // Where record i starts, and after the last where the last one ends; empty
    // when the document is not a root of records.
    std::vector<size_t> m_records;
    std::string m_texts;
    // Record i's node text is m_texts[m_textStarts[i], m_textStarts[i + 1])
    // when m_known[i].
    std::vector<size_t> m_textStarts;
    std::vector<bool> m_known;
};

class SavedProject::Builder {
  public:
    // sizeHint: the bytes expected, such as the size of the file read.
    Builder(size_t records, size_t sizeHint);
    // Adds the record of a node that reads back as itself; its text
    // (FormatCtrlNode), valid until the next call.
    std::string_view Add(const XmlElement& node);
    SavedProject Finish() &&;

  private:
    SavedProject m_saved;
    std::string m_indent = "    ";
};

// Reads and parses a project file as ReadProjectFile does, with the same
// messages, and gives its records one at a time; the caller checks each
// block record as EveryRecordReadsBack would.
Result<XmlRecords> ReadProjectRecords(const QString& fileName);

// Reads and parses a project file: the document, or the message for a file
// that cannot be read, is not well-formed or holds a block record that could
// not be read back once written (EveryRecordReadsBack).
Result<XmlElement> ReadProjectFile(const QString& fileName);

// Fails for project bytes that ReadProjectFile would refuse as too large:
// what is written can always be opened again.
Status CheckProjectSize(std::string_view bytes);
// Serialises the document and replaces the file with it, unless it is too
// large to open again (CheckProjectSize).
Status WriteProjectFile(const XmlElement& document, const QString& fileName);

} // namespace talvex
