/*
 * Holds the table of block kinds, one row per palette item, and the lookups over it. Rows() lists
 * each kind's caption, picture, dialog, parameters with defaults and ranges, program form, caption
 * rule and dialog bindings. BuildCatalog checks each row's code against its position and converts
 * the UTF-8 texts to GBK. BlockCatalog builds that vector once on first use and every other lookup
 * reads it, so the pointers they return stay valid until the program ends. Palette groups are
 * derived from each row's group field rather than listed on their own.
 */
#include "catalog/catalog.h"

#include "catalog/blocklines.h"
#include "catalog/melody.h"
#include "text/gbk.h"

#include <QtGlobal>

namespace talvex {

namespace {

using P = ParamSpec;
// Short aliases keep each table row below to a few lines.
constexpr ParamClass I = ParamClass::Integer;
constexpr ParamClass F = ParamClass::Flag;
constexpr ParamClass T = ParamClass::Text;
constexpr ParamClass E = ParamClass::EscapedText;
constexpr PaletteGroup gx = PaletteGroup::Exec;
constexpr PaletteGroup gs = PaletteGroup::Sensor;
constexpr PaletteGroup gc = PaletteGroup::Control;
constexpr PaletteGroup g0 = PaletteGroup::None;

// These build the three program forms: an emitter with no fixed lines, fixed lines with no
// emitter, or EmitCall with the name it writes.
ProgramForm Emit(LineEmitter emitter)
{
    return {emitter, {}, nullptr};
}
ProgramForm Fixed(std::vector<const char*> lines)
{
    return {nullptr, std::move(lines), nullptr};
}
ProgramForm Call(const char* name)
{
    return {EmitCall, {}, name};
}

// emptyKeeps defaults to false, so an empty value falls back to the kind caption. Only the voice
// row passes true.
CaptionForm Shows(const char* prefix, const char* param, CaptionValue value, bool emptyKeeps = false)
{
    return {prefix, param, value, emptyKeeps};
}
// A null prefix, so blocks of these kinds keep their kind caption whatever their parameters hold.
const CaptionForm kKindCaption;

constexpr ParamRange R(int32_t min, int32_t max)
{
    return {min, max};
}
// These ranges are shared by several rows. A row with a range of its own writes R(min, max)
// inline, for example speed 1..5 for the servo row.
constexpr ParamRange kMode = R(0, 3);     // the four actions of drive and turn
constexpr ParamRange kTime = R(0, 32767); // durations
constexpr ParamRange kSpeed = R(-255, 255);
constexpr ParamRange kPortNumber = R(0, 3); // port A..D
constexpr ParamRange kPins = R(0, 255);
constexpr ParamRange kVariable = R(0, 25); // "a".."z"
constexpr ParamRange kServo = R(0, 18);    // servo positions, 9 the middle

// Drive and turn share their parameters and the controls of their dialogs.
std::vector<ControlBinding> Drive()
{
    return {{"mode", "RadioGroup1"}, {"wait", "ScrollBar1"}};
}
// Kinds whose only parameter is one text typed into a single field.
std::vector<ControlBinding> Edit(const char* param)
{
    return {{param, "Edit1"}};
}
// Reading kinds put the target variable in the first list and the source, a port or input number,
// in the second.
std::vector<ControlBinding> Assign(const char* source)
{
    return {{"var", "ComboBox1"}, {source, "ComboBox2"}};
}

// The kind's enumerator and its name, so that a row cannot name one kind and
// carry the code of another.
#define KIND(member) member, #member

// The table's source form: like BlockInfo, but without the item number or isBlock, and with UTF-8
// texts. BuildCatalog derives the missing fields and converts the texts.
struct Row {
    TBlockKind code;
    const char* member;
    const char* captionUtf8;
    PaletteGroup group;
    const char* picture;
    const char* dialog;
    bool hasDefaultNode;
    std::vector<ParamSpec> params;
    ProgramForm program;
    CaptionForm captionRule;
    std::vector<ControlBinding> controls;
    const char* descriptionUtf8;
};

// clang-format off
std::vector<Row> Rows()
{
    // A row's position decides its item, so a row must sit exactly where its code says. Rows with
    // an empty dialog name also have no controls. The kinds bkHongWai, bkGuangGan and bkJieShu
    // have no default node and no program lines. Non-zero defaults appear only where given: 7 for
    // the LED, 9 for each servo position and 1 for the servo speed.
    return {
        {KIND(bkZhiXing), "直行", gx, "palette/icon00.svg", "TFormZhiXing", true,
         {P{"mode", I, 0, kMode}, P{"wait", I, 0, kTime}},
         Emit(EmitDrive), kKindCaption, Drive(),
         "让机器人前进或后退，一直走到停止电机，或走设定的时间；生成 fdx(); bkx(); 或 fd(时间); bk(时间);"},
        {KIND(bkZhuanXiang), "转向", gx, "palette/icon01.svg", "TFormZhuanXiang", true,
         {P{"mode", I, 0, kMode}, P{"wait", I, 0, kTime}},
         Emit(EmitTurn), kKindCaption, Drive(),
         "让机器人左转或右转，一直转到停止电机，或转设定的时间；生成 ltx(); rtx(); 或 lt(时间); rt(时间);"},
        {KIND(bkQiDongDJ), "启动电机", gx, "palette/icon02.svg", "TFormQiDongDJ", true,
         {P{"motorL", I, 0, kSpeed}, P{"motorR", I, 0, kSpeed}},
         Call("motor"), kKindCaption, {{"motorL", "ScrollBar1"}, {"motorR", "ScrollBar2"}},
         "以设定的速度启动左、右两个电机；生成 motor(左速度,右速度);"},
        {KIND(bkTingZhiDJ), "停止电机", gx, "palette/icon03.svg", "TFormTingZhiDJ", true,
         {P{"mode", I, 0, R(0, 1)}},
         Emit(EmitStopMotors), kKindCaption, {{"mode", "RadioGroup1"}},
         "停止两个电机；生成 stx(); 或 motor(0,0);"},
        {KIND(bkYanShi), "延时", gx, "palette/icon04.svg", "TFormYanShi", true,
         {P{"wait", I, 0, kTime}},
         Call("wait"), kKindCaption, {{"wait", "ScrollBar1"}},
         "等待设定的时间后再执行下一个模块；生成 wait(时间);"},
        {KIND(bkFaYin), "发音", gx, "palette/icon05.svg", "TFormFaYin", true,
         {P{"key", I, 0, R(0, kMaxMelodyRange)}, P{"keycmd", F, 0}, P{"content", T, 0}},
         Emit(EmitMelody), kKindCaption, {{"keycmd", "CheckBox1"}, {"key", "ComboBox1"}, {"content", nullptr}},
         "演奏一段乐曲，可先设定音调；生成 play(\"乐曲\"); 前面可有 key(音调);"},
        {KIND(bkHongWai), "红外线", g0, "palette/icon06.svg", "", false, {}, Fixed({}), kKindCaption, {},
         "旧文件中的红外线模块，不生成程序行"},
        {KIND(bkGuangGan), "光感", g0, "palette/icon07.svg", "", false, {}, Fixed({}), kKindCaption, {},
         "旧文件中的光感模块，不生成程序行"},
        {KIND(bkLoopBegin), "多次循环头", gc, "palette/icon14.svg", "TFormLoopBegin", true,
         {P{"times", E, 0}},
         Emit(EmitLoop), kKindCaption, Edit("times"),
         "把到多次循环尾之间的模块重复设定的次数；生成 loop(次数) 和 {"},
        {KIND(bkLoopEnd), "多次循环尾", gc, "palette/icon15.svg", "TFormLoopEnd", true, {}, Fixed({"}"}), kKindCaption, {},
         "结束多次循环；生成 }"},
        {KIND(bkLimLoopBegin), "永远循环头", gc, "palette/icon16.svg", "TFormLimLoopBegin", true, {}, Fixed({"lim_loop", "{"}), kKindCaption, {},
         "把到永远循环尾之间的模块一直重复下去；生成 lim_loop 和 {"},
        {KIND(bkLimLoopEnd), "永远循环尾", gc, "palette/icon17.svg", "TFormLimLoopEnd", true, {}, Fixed({"}"}), kKindCaption, {},
         "结束永远循环；生成 }"},
        {KIND(bkGOTOIF), "条件跳转", g0, "palette/icon11.svg", "", true,
         {P{"condition", E, 0}, P{"label", E, 0}},
         Emit(EmitGotoIf), kKindCaption, {},
         "旧文件中的条件跳转，只生成一行注释 /* IF 条件 THEN label: 标号"},
        {KIND(bkJieShu), "结束程序", g0, "palette/icon13.svg", "", false, {}, Fixed({}), kKindCaption, {},
         "结束程序，不作为模块使用"},
        {KIND(bkLED), "发光二极管", gx, "palette/icon18.svg", "TFormLED", true,
         {P{"led", I, 7, R(0, 7)}},
         Call("led"), kKindCaption, {{"led", nullptr}},
         "点亮或熄灭发光二极管；生成 led(状态);"},
        {KIND(bkPORTDDR), "IO设置", gs, "palette/icon21.svg", "TFormPORTDDR", true,
         {P{"ddr", I, 0, kPortNumber}, P{"data", I, 0, kPins}},
         Emit(EmitPortDirection), kKindCaption, {{"ddr", "ComboBox1"}, {"data", nullptr}},
         "设定IO口各位是输入还是输出；生成 ddr口(方向);"},
        {KIND(bkPORTIN), "IO输入", gs, "palette/icon20.svg", "TFormPORTIN", true,
         {P{"var", I, 0, kVariable}, P{"port", I, 0, kPortNumber}},
         Emit(EmitPortIn), kKindCaption, Assign("port"),
         "读入IO口的值存到变量；生成 变量=pin口();"},
        {KIND(bkPORTOUT), "IO输出", gs, "palette/icon19.svg", "TFormPORTOUT", true,
         {P{"port", I, 0, kPortNumber}, P{"data", I, 0, kPins}},
         Emit(EmitPortOut), kKindCaption, {{"port", "ComboBox1"}, {"data", nullptr}},
         "向IO口输出一个值；生成 port口(数值);"},
        {KIND(bkServo), "舵机", gx, "palette/icon23.svg", "TFormServo", true,
         {P{"data1", I, 9, kServo}, P{"data2", I, 9, kServo}, P{"data3", I, 9, kServo}, P{"data4", I, 9, kServo},
          P{"data5", I, 9, kServo}, P{"speed", I, 1, R(1, 5)}},
         Call("servoe"), kKindCaption,
         {{"data1", "ScrollBar1"}, {"data2", "ScrollBar2"}, {"data3", "ScrollBar3"}, {"data4", "ScrollBar4"},
          {"data5", "ScrollBar5"}, {"speed", "ScrollBarSpeed"}},
         "把五个舵机转到设定的位置，速度可调；生成 servoe(位置1,...,位置5,速度);"},
        {KIND(bkBiaoDaShi), "表达式", gx, "palette/icon22.svg", "TFormBiaoDaShi", true,
         {P{"command", E, 0}},
         Emit(EmitExpression), Shows("表达式:", "command", UnescapedValue), Edit("command"),
         "计算一个表达式，例如给变量赋值；生成 表达式;"},
        {KIND(bkDIN), "开关量传感", gs, "palette/icon24.svg", "TFormDIN", true,
         {P{"var", I, 0, kVariable}, P{"index", I, 0, R(0, 6)}},
         Emit(EmitDigitalIn), kKindCaption, Assign("index"),
         "读开关量传感器或麦克风存到变量；生成 变量=pc号(); 或 变量=mic();"},
        {KIND(bkAIN), "模拟量传感", gs, "palette/icon25.svg", "TFormAIN", true,
         {P{"var", I, 0, kVariable}, P{"index", I, 0, R(0, 7)}},
         Emit(EmitAnalogIn), kKindCaption, Assign("index"),
         "读模拟量传感器存到变量；生成 变量=adc号();"},
        {KIND(bkSubBegin), "子程序开始", g0, "palette/icon26.svg", "TFormSubBegin", true,
         {P{"sub", T, 0}},
         Emit(EmitSubBegin), Shows("子程序开始:", "sub", UnescapedValue), Edit("sub"),
         "开始一个子程序；生成注释行 /* sub: 名称"},
        {KIND(bkSubEnd), "子程序结束", g0, "palette/icon27.svg", "TFormSubEnd", true, {}, Fixed({"/* RETURN"}), kKindCaption, {},
         "结束子程序并返回；生成注释行 /* RETURN"},
        {KIND(bkGOSUB), "调用子程序", g0, "palette/icon28.svg", "TFormGOSUB", true,
         {P{"sub", T, 0}},
         Emit(EmitGosub), Shows("调用子程序:", "sub", UnescapedValue), Edit("sub"),
         "调用一个子程序；生成注释行 /* GOSUB sub: 名称"},
        {KIND(bkWhileBegin), "条件循环头", gc, "palette/icon29.svg", "TFormWhileBegin", true,
         {P{"condition", E, 0}},
         Emit(EmitWhile), kKindCaption, Edit("condition"),
         "条件成立时反复执行到条件循环尾之间的模块；生成 while(条件) 和 {"},
        {KIND(bkWhileEnd), "条件循环尾", gc, "palette/icon30.svg", "TFormWhileEnd", true, {}, Fixed({"}"}), kKindCaption, {},
         "结束条件循环；生成 }"},
        {KIND(bkIfBegin), "如果", gc, "palette/icon31.svg", "TFormIfBegin", true,
         {P{"condition", E, 0}},
         Emit(EmitIf), kKindCaption, Edit("condition"),
         "条件成立时执行下面的模块；生成 if(条件) 和 {"},
        {KIND(bkIfElseIf), "否则如果", gc, "palette/icon32.svg", "TFormIfElseIf", true,
         {P{"condition", E, 0}},
         Emit(EmitElseIf), kKindCaption, Edit("condition"),
         "前面的条件都不成立而这个条件成立时执行下面的模块；生成 } else if(条件) {"},
        {KIND(bkIfElse), "否则", gc, "palette/icon33.svg", "TFormIfElse", true, {}, Fixed({"}", "else", "{"}), kKindCaption, {},
         "前面的条件都不成立时执行下面的模块；生成 } else {"},
        {KIND(bkIfEnd), "结束判断", gc, "palette/icon12.svg", "TFormIfEnd", true, {}, Fixed({"}"}), kKindCaption, {},
         "结束判断；生成 }"},
        {KIND(bkVOICEX), "语音模块", gx, "palette/icon34.svg", "TFormVOICEX", true,
         {P{"index", I, 0}},
         Call("voicex"), Shows("语音: ", "index", PhraseValue, true), {{"index", "ComboBox1"}},
         "播放语音列表中选定的一句话；生成 voicex(编号);"},
    };
}
// clang-format on

// A row's code is its item's: the rows are in item order from 1 without
// gaps, so that the palette item, the node's "type" and the code agree. A row
// out of place is a mistake in the table above and stops the program.
std::vector<BlockInfo> BuildCatalog()
{
    std::vector<Row> rows = Rows();
    std::vector<BlockInfo> catalog;
    catalog.reserve(rows.size());
    // Items count from 1, so item 1 must hold code 577 and item 32 code 608.
    int item = 1;
    for (Row& row : rows) {
        // A row whose code disagrees with its position stops the program on the first use of the
        // catalog. A wrong code therefore never reaches a palette item or a node's type.
        if (row.code != kBlockKindBase + item)
            qFatal("catalog row %d is %s (%d), not the kind of item %d", item, row.member, row.code, item);
        // bkJieShu keeps its row so that the items stay without gaps, but it is marked as a kind
        // no block carries.
        const bool isBlock = row.code != bkJieShu;
        // The vectors and the program form are moved out, since rows is dropped afterwards, while
        // captionRule is copied.
        catalog.push_back(BlockInfo{row.code, item, row.member, Gbk(row.captionUtf8), row.group, row.picture,
                                    row.dialog, row.hasDefaultNode, isBlock, std::move(row.params),
                                    std::move(row.program), row.captionRule, std::move(row.controls),
                                    Gbk(row.descriptionUtf8)});
        ++item;
    }
    return catalog;
}

#undef KIND

} // namespace

const std::vector<BlockInfo>& BlockCatalog()
{
    // Built on the first call. C++ initializes a function-local static once, even when it is first
    // reached from several threads.
    static const std::vector<BlockInfo> catalog = BuildCatalog();
    return catalog;
}

const BlockInfo* FindPaletteItem(int item)
{
    // Item 0, negative items and anything past the last row give nullptr before any indexing.
    if (item < 1 || static_cast<size_t>(item) > BlockCatalog().size())
        return nullptr;
    return &BlockCatalog()[static_cast<size_t>(item - 1)];
}

const BlockInfo* FindBlockKind(int32_t code)
{
    // Code 577 maps to item 1. The terminals 512 and 513 map to negative items and give nullptr,
    // as does any code past 608.
    return FindPaletteItem(code - kBlockKindBase);
}

const ParamSpec* BlockInfo::Param(std::string_view name) const
{
    // A linear search, as no row has more than six parameters (the servo row has six).
    for (const ParamSpec& param : params) {
        if (param.name == name)
            return &param;
    }
    return nullptr;
}

const BlockInfo* FindCallingKind(std::string_view name)
{
    for (const BlockInfo& kind : BlockCatalog()) {
        // Rows with no call name are skipped, so a null pointer is never compared with name.
        if (kind.program.call && name == kind.program.call)
            return &kind;
    }
    return nullptr;
}

ParamRange RangeOf(int32_t code, std::string_view param)
{
    const BlockInfo* kind = FindBlockKind(code);
    const ParamSpec* described = kind ? kind->Param(param) : nullptr;
    // A missing kind, a missing parameter or a parameter without a range all stop the program. For
    // example, the voice row's index has no range, so asking for it stops the program.
    if (!described || !described->range)
        qFatal("no range for %.*s of kind %d", static_cast<int>(param.size()), param.data(), code);
    return *described->range;
}

const std::vector<PaletteGroupInfo>& PaletteGroups()
{
    // A group lists the items whose row names it, in item order.
    static const std::vector<PaletteGroupInfo> groups = [] {
        // The groups are listed in PaletteGroup order, so group value n lands at index n - 1. No
        // row names Program, so its item list stays empty.
        std::vector<PaletteGroupInfo> built = {
            {"dxNavBar1Group1", Gbk("执行模块"), {}},
            {"dxNavBar1Group2", Gbk("传感器模块"), {}},
            {"dxNavBar1Group3", Gbk("控制模块"), {}},
            {"dxNavBar1Group4", Gbk("程序模块"), {}},
        };
        for (const BlockInfo& kind : BlockCatalog()) {
            // Rows of group None, such as the subroutine kinds and the old-file kinds, appear in
            // no group.
            if (kind.group != PaletteGroup::None)
                built[static_cast<size_t>(kind.group) - 1].items.push_back(kind.item);
        }
        return built;
    }();
    return groups;
}

std::string KindCaption(int32_t code)
{
    // The start and end terminals have no catalog row, so their captions are fixed here. Each
    // static converts its caption to GBK only once.
    if (code == bkStart) {
        static const std::string start = Gbk("开始");
        return start;
    }
    if (code == bkEnd) {
        static const std::string end = Gbk("结束");
        return end;
    }
    // Any other code, bkSpot included, goes through the catalog and gives an empty caption when no
    // row has that code.
    const BlockInfo* info = FindBlockKind(code);
    return info ? info->caption : std::string();
}

} // namespace talvex
