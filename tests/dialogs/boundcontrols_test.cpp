/*
 * Checks that BindControls pairs each ControlBinding with its ParamSpec and with the named child
 * of a dialog, and resolves that control's user property. It also checks that SetControl and
 * ReadControl move values through that property, that ListBox maps indexes outside its items
 * according to its Beyond mode, and that DialogSet binds the controls of every catalog kind. The
 * fixture dialog holds a scroll bar and a line edit under fixed object names, so the tests can
 * look them up the same way a binding names them. A failed binding has to report both the dialog's
 * name and the offending control's name.
 */
#include "dialogs/boundcontrols.h"
#include "dialogs/controls.h"
#include "dialogs/dialogset.h"
#include "dialogs/hardwaredialogs.h"
#include "text/gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace talvex;

namespace {

// Builds a dialog named TFormTest with two named children. The scroll bar is named through
// findChild after it is created, which works only because it is the dialog's single QScrollBar at
// that point.
class BindControlsTest : public ::testing::Test {
  protected:
    BindControlsTest()
    {
        m_dialog.setObjectName("TFormTest");
        new QScrollBar(&m_dialog);
        m_dialog.findChild<QScrollBar*>()->setObjectName("ScrollBar1");
        (new QLineEdit(&m_dialog))->setObjectName("Edit1");
    }
    // Owns every widget created with it as parent, so each test's extra controls are destroyed
    // with the fixture.
    QDialog m_dialog;
};

// The bound entries must point into this vector itself, since the test compares their param
// pointers with the addresses of its elements.
const std::vector<ParamSpec> kParams = {{"text", ParamClass::EscapedText, 0}, {"wait", ParamClass::Integer, 0}};

TEST_F(BindControlsTest, ResolvesEachBindingInOrderToItsUserProperty)
{
    // The result follows the order of bindings and keeps pointers into both bindings and kParams,
    // so both must outlive it.
    const std::vector<ControlBinding> bindings = {{"text", "Edit1"}, {"wait", "ScrollBar1"}};
    const Result<BoundControls> bound = BindControls(m_dialog, bindings, kParams);
    ASSERT_TRUE(bound) << bound.Message();
    ASSERT_EQ(bound->size(), 2u);
    EXPECT_EQ((*bound)[0].binding, &bindings[0]);
    EXPECT_EQ((*bound)[0].param, &kParams[0]);
    EXPECT_EQ((*bound)[0].control, m_dialog.findChild<QLineEdit*>("Edit1"));
    // The property comes from the control's class: a QLineEdit's user property is text, a
    // QScrollBar's is value.
    EXPECT_STREQ((*bound)[0].property.name(), "text");
    EXPECT_EQ((*bound)[1].control, m_dialog.findChild<QScrollBar*>("ScrollBar1"));
    EXPECT_STREQ((*bound)[1].property.name(), "value");
}

// A description that matches nothing, a control whose user property cannot
// hold the parameter, or a parameter the row lacks is refused with the
// control's name instead of being skipped.
TEST_F(BindControlsTest, NameThatMatchesNothingFails)
{
    // wrong replaces the second binding, and named is the text the failure message must contain.
    struct Case {
        ControlBinding wrong;
        const char* named;
    };
    // ScrollBar9 does not exist; Edit1 holds text where an integer is wanted; ScrollBar1 holds an
    // int where text is wanted; speed is no parameter of kParams; a null name binds the dialog
    // itself, which is reported under a fixed label.
    const Case cases[] = {
        {{"wait", "ScrollBar9"}, "ScrollBar9"}, {{"wait", "Edit1"}, "Edit1"},
        {{"text", "ScrollBar1"}, "ScrollBar1"}, {{"speed", "ScrollBar1"}, "ScrollBar1"},
        {{"wait", nullptr}, u8"(对话框本身)"}, // a plain dialog has no value of its own
    };
    for (const Case& c : cases) {
        // The first binding is valid, so the failure can only come from c.wrong.
        const std::vector<ControlBinding> bindings = {{"text", "Edit1"}, c.wrong};
        const Result<BoundControls> bound = BindControls(m_dialog, bindings, kParams);
        ASSERT_FALSE(bound) << c.named;
        EXPECT_NE(bound.Message().find("TFormTest"), std::string::npos) << bound.Message();
        // The name is searched in its GBK form, because the message carries GBK bytes.
        EXPECT_NE(bound.Message().find(Gbk(c.named)), std::string::npos) << bound.Message();
    }
}

// Values travel through the user property: GBK text through a string
// property, integers through an int one, flags through a bool one.
TEST_F(BindControlsTest, ValuesGoThroughTheUserProperty)
{
    auto* check = new QCheckBox(&m_dialog);
    check->setObjectName("CheckBox1");
    // addItems gives this list indexes 0 to 2, which the last checks below rely on.
    auto* list = new ListBox(&m_dialog);
    list->setObjectName("ComboBox1");
    list->addItems({"a", "b", "c"});
    const std::vector<ParamSpec> params = {{"text", ParamClass::EscapedText, 0},
                                           {"wait", ParamClass::Integer, 0},
                                           {"flag", ParamClass::Flag, 0},
                                           {"var", ParamClass::Integer, 0}};
    const std::vector<ControlBinding> bindings = {
        {"text", "Edit1"}, {"wait", "ScrollBar1"}, {"flag", "CheckBox1"}, {"var", "ComboBox1"}};
    // Range 0 to 100, so the 150 written below is clamped by the bar itself.
    m_dialog.findChild<QScrollBar*>()->setRange(0, 100);
    const Result<BoundControls> bound = BindControls(m_dialog, bindings, params);
    ASSERT_TRUE(bound) << bound.Message();
    const BoundControls& controls = *bound;

    // Text goes in as GBK bytes, the line edit shows it decoded, and reading it back yields the
    // same GBK bytes.
    SetControl(controls[0], {0, Gbk(u8"表达式")});
    EXPECT_EQ(m_dialog.findChild<QLineEdit*>("Edit1")->text(), QString::fromUtf8(u8"表达式"));
    EXPECT_EQ(ReadControl(controls[0]).text, Gbk(u8"表达式"));

    SetControl(controls[1], {150, {}});
    EXPECT_EQ(ReadControl(controls[1]).number, 100);

    // Any nonzero number checks the box, -1 included, and a checked box reads back as 1.
    SetControl(controls[2], {-1, {}});
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(ReadControl(controls[2]).number, 1);

    SetControl(controls[3], {2, {}});
    EXPECT_EQ(list->currentIndex(), 2);
    // 3 is past the last index 2; this list clears its selection, so it reads as -1.
    SetControl(controls[3], {3, {}});
    EXPECT_EQ(ReadControl(controls[3]).number, -1);
}

// A list that always shows a choice takes the nearest item for an index
// outside its items; one that does not, none.
TEST(ListBox, IndexOutsideTheItems)
{
    struct Case {
        ListBox::Beyond beyond;
        int given;
        int shown;
    };
    // With three items: Clears keeps 1 and turns both 3 and -5 into -1; Nearest keeps 1, takes 9
    // down to 2 and -1 up to 0.
    const Case cases[] = {
        {ListBox::Beyond::Clears, 1, 1},  {ListBox::Beyond::Clears, 3, -1}, {ListBox::Beyond::Clears, -5, -1},
        {ListBox::Beyond::Nearest, 1, 1}, {ListBox::Beyond::Nearest, 9, 2}, {ListBox::Beyond::Nearest, -1, 0},
    };
    for (const Case& c : cases) {
        ListBox list(nullptr, c.beyond);
        list.addItems({"0", "1", "2"});
        list.setProperty("itemIndex", c.given);
        EXPECT_EQ(list.currentIndex(), c.shown) << c.given;
    }
}

// For each catalog kind, one without controls gets a null list. Every other kind gets one entry
// per binding, and each entry is either the dialog itself or a control with a parent.
TEST(DialogSetBindings, EveryKindWithParametersHasItsControlsBound)
{
    DialogSetOptions options;
    options.phrases = std::vector<std::string>{"0"};
    DialogSet dialogs(nullptr, options);
    for (const BlockInfo& kind : BlockCatalog()) {
        const BoundControls* controls = dialogs.Controls(kind.code);
        if (kind.controls.empty()) {
            EXPECT_EQ(controls, nullptr) << kind.member;
            continue;
        }
        ASSERT_NE(controls, nullptr) << kind.member;
        ASSERT_EQ(controls->size(), kind.controls.size()) << kind.member;
        QDialog* dialog = dialogs.Find(QString::fromLatin1(kind.dialog));
        for (const BoundControl& bound : *controls) {
            EXPECT_TRUE(bound.control == dialog || bound.control->parent() != nullptr) << kind.member;
            // Both sides must agree: the dialog itself is bound exactly when the binding names no
            // control.
            EXPECT_EQ(bound.control == dialog, bound.binding->control == nullptr) << kind.member;
        }
    }
    // The LED kind binds its whole dialog through a ledMask property rather than through a child.
    EXPECT_EQ(dialogs.Controls(bkLED)->front().control, dialogs.Find("TFormLED"));
    EXPECT_STREQ(dialogs.Controls(bkLED)->front().property.name(), "ledMask");
}

// The dialogs offer exactly the values a row's parameter ranges name: a bar
// spans the range, a list or radio group has one item per value.
TEST(DialogSetBindings, ControlsOfferTheRowsRanges)
{
    DialogSetOptions options;
    options.phrases = std::vector<std::string>{"0"};
    DialogSet dialogs(nullptr, options);
    int checked = 0;
    for (const BlockInfo& kind : BlockCatalog()) {
        const BoundControls* controls = dialogs.Controls(kind.code);
        // A null list for a kind without controls is iterated as an empty one; the temporary lives
        // for the whole loop.
        for (const BoundControl& bound : controls ? *controls : BoundControls{}) {
            if (!bound.param->range)
                continue;
            const ParamRange range = *bound.param->range;
            const std::string what = std::string(kind.member) + " " + bound.param->name;
            if (auto* bar = qobject_cast<QScrollBar*>(bound.control)) {
                EXPECT_EQ(bar->minimum(), range.min) << what;
                EXPECT_EQ(bar->maximum(), range.max) << what;
                ++checked;
            } else if (auto* list = qobject_cast<QComboBox*>(bound.control)) {
                // Lists and radio groups index their items from 0, so a range 0..max needs max + 1
                // items.
                EXPECT_EQ(range.min, 0) << what;
                EXPECT_EQ(list->count(), range.max + 1) << what;
                ++checked;
            } else if (auto* group = qobject_cast<RadioGroup*>(bound.control)) {
                EXPECT_EQ(range.min, 0) << what;
                EXPECT_EQ(group->Count(), range.max + 1) << what;
                ++checked;
            }
        }
    }
    // The number of ranged parameters bound to a bar, list or radio group across the whole
    // catalog; adding or removing such a binding changes it.
    EXPECT_EQ(checked, 23);
}

} // namespace
