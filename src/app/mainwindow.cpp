/*
 * Builds the main window from top to bottom: a fixed-height toolbar panel holding ten numbered
 * buttons and the extra tool buttons at fixed x positions, the block palette on the left, and a
 * splitter with the canvas and a code column, where the code view sits over a findings panel that
 * starts hidden. The document's signals drive the title, the modified flag, the current program
 * and the canvas marks. The program check's findings become marked blocks through the current
 * program's FindingBlocks. The command objects are created after the widgets they use, and
 * FormCreate resets everything to a new, unnamed flowchart. The toolbar handlers mostly pass the
 * click on to DocumentCommands.
 */
#include "app/mainwindow.h"

#include "app/canvascommands.h"
#include "app/canvasmarks.h"
#include "app/canvasview.h"
#include "app/codeview.h"
#include "app/currentprogram.h"
#include "app/documentcommands.h"
#include "app/documentkeys.h"
#include "app/documentui.h"
#include "app/editcommands.h"
#include "app/exportcommands.h"
#include "app/findingspanel.h"
#include "app/formabout.h"
#include "app/images.h"
#include "app/importcommand.h"
#include "app/navbar.h"
#include "app/programcheck.h"
#include "app/prompter.h"
#include "link/ui/downloaddialog.h"
#include "project/phraselist.h"
#include "render/fonts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvex {

namespace {

constexpr int kToolbarHeight = 37;
constexpr int kPaletteWidth = 145;
constexpr int kCanvasWidth = 282;
constexpr int kSplitterWidth = 5;

// One row of the toolbar table; pictureHeight differs per button (button 6 uses 29 instead of 30).
struct ToolbarButton {
    int number; // SpeedButton<number>
    int left;
    int pictureHeight;
    // Each button's clicked signal is connected straight to this member function of the form.
    void (TForm1::*handler)();
};

// Left to right as they sit on the panel.
const ToolbarButton kToolbar[] = {
    {1, 2, 30, &TForm1::SpeedButton1Click},     {2, 34, 30, &TForm1::SpeedButton2Click},
    {3, 66, 30, &TForm1::SpeedButton3Click},    {4, 98, 30, &TForm1::SpeedButton4Click},
    {5, 138, 30, &TForm1::SpeedButton5Click},   {8, 170, 30, &TForm1::SpeedButton8Click},
    {7, 362, 30, &TForm1::SpeedButton7Click},   {6, 394, 29, &TForm1::SpeedButton6Click},
    {10, 474, 30, &TForm1::SpeedButton10Click}, {9, 506, 30, &TForm1::SpeedButton9Click},
};

// The window's font uses an 11-pixel size taken from WindowFamilies.
QFont WindowFont()
{
    QFont f;
    f.setFamilies(WindowFamilies());
    f.setPixelSize(11);
    return f;
}

} // namespace

QString ApplicationTitle()
{
    return QString::fromUtf8("TALVEX流程图(VEVO8)------VORNACO");
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TForm1"));
    setFont(WindowFont());
    InitImageResources();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_panel1 = new QFrame(central);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameShape(QFrame::Panel);
    m_panel1->setFrameShadow(QFrame::Raised);
    m_panel1->setFixedHeight(kToolbarHeight);
    column->addWidget(m_panel1);
    // BuildToolbar places its buttons on m_panel1, so the panel must exist first.
    BuildToolbar();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    m_dxNavBar1 = new TdxNavBar(central);
    m_dxNavBar1->setFixedWidth(kPaletteWidth);
    body->addWidget(m_dxNavBar1);
    connect(m_dxNavBar1, &TdxNavBar::ItemClicked, this, &TForm1::dxNavBar1ItemClick);

    m_splitter1 = new QSplitter(Qt::Horizontal, central);
    m_splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_splitter1->setHandleWidth(kSplitterWidth);
    m_splitter1->setChildrenCollapsible(false);
    body->addWidget(m_splitter1, 1);

    // The poster queues the call, so DeferredSelect runs only after the current event handling has
    // returned.
    m_document.SetDeferredSelectPoster([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_document.DeferredSelect(); }, Qt::QueuedConnection);
    });
    connect(&m_document, &Document::fileNameChanged, this, &TForm1::ShowFileName);
    connect(&m_document, &Document::modifiedChanged, this, &TForm1::ShowModified);

    // The canvas is built after the poster and the title connections are in place.
    m_dxFlowChart1 = new TdxFlowChart(m_document.Canvas(), m_document, m_splitter1);
    m_dxFlowChart1->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_splitter1->addWidget(m_dxFlowChart1);

    auto* codeColumn = new QSplitter(Qt::Vertical, m_splitter1);
    codeColumn->setObjectName(QStringLiteral("CodeSplitter"));
    codeColumn->setChildrenCollapsible(false);
    auto* codeView = new CodeView(codeColumn);
    m_memo1 = codeView;
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setReadOnly(false);
    codeColumn->addWidget(m_memo1);
    m_findings = new FindingsPanel(codeColumn);
    m_findings->hide();
    codeColumn->addWidget(m_findings);
    codeColumn->setStretchFactor(0, 3);
    codeColumn->setStretchFactor(1, 1);
    m_splitter1->addWidget(codeColumn);
    // m_program gets a lambda that returns Flows() at call time, so it always reads the flowchart
    // currently held.
    m_program = new CurrentProgram(
        *m_memo1, [this]() -> const FlowList& { return Flows(); }, this);
    // Every change to the undo history tells the current program that the flowchart changed.
    connect(&m_document, &Document::historyChanged, m_program, &CurrentProgram::FlowchartChanged);
    m_check = new ProgramCheck(*codeView, *m_program, *m_findings, this);
    m_marks = new CanvasMarks(*m_dxFlowChart1);
    connect(m_check, &ProgramCheck::Checked, this, [this](const std::vector<lang::Finding>& findings) {
        // The current program's FindingBlocks turn the structure findings into the blocks to mark;
        // when the view's text does not match the generated one, nothing is marked.
        m_marks->SetMarked(m_program->Blocks().UnpairedBlocks(findings));
    });
    // The marks belong to the flowchart the check saw; any edit, undo or new
    // document may have fixed what they point at.
    connect(&m_document, &Document::historyChanged, m_marks, [this] { m_marks->SetMarked({}); });
    connect(m_check, &ProgramCheck::FindingActivated, this, [this](const lang::Finding& finding) {
        const ObjectId block = m_program->Blocks().BlockOfLine(finding.line);
        // Find rejects kNoObject and any block deleted since the check, so only a block that still
        // exists gets selected and scrolled to.
        if (Chart().Find(block)) {
            m_document.Select(block);
            m_document.ScrollIntoView(block);
        }
    });
    // SpeedButton6Click asks this question only when the callback is set, so clearing it lets
    // downloads go ahead without asking.
    AskDownloadDespiteErrors = [this](int errors) {
        return Prompts().AskYesNo(this, QGuiApplication::applicationDisplayName(),
                                  QString::fromUtf8("程序有%1处错误，仍然下载吗?").arg(errors));
    };

    m_documentUi = std::make_unique<QtDocumentUi>(this, [this] { return m_document.CurrentFileName(); });
    m_documents = std::make_unique<DocumentCommands>(m_document, *m_memo1, *m_documentUi);
    m_voicePhrases = LoadPhraseList();
    m_documents->VoicePhrases = [this] { return m_voicePhrases; };
    m_canvasCommands = new CanvasCommands(*this);

    m_splitter1->setStretchFactor(0, 0);
    m_splitter1->setStretchFactor(1, 1);
    // Stretch factor 0 keeps the canvas at its width when the window is resized. Because the
    // splitter shares space in proportion to the sizes given, the large second value hands nearly
    // all the rest of the width to the code column.
    m_splitter1->setSizes({kCanvasWidth, 10000});

    setCentralWidget(central);
    // The width of 618 matches the right end of the last free stretch of the toolbar.
    setGeometry(106, 80, 618, 463);
    AddExtraTool(ExtraTool::Check, m_check->Action());
    // ImportCommand and ExportCommands are QObject children of the form, so the form owns these
    // bare new calls.
    new ImportCommand(*this);
    m_edits = new EditCommands(*this);
    AddDocumentKeys(*this);

    // FormCreate runs after the command objects exist, because it resets the document they are
    // connected to.
    FormCreate();
    new ExportCommands(*this);
}

TForm1::~TForm1()
{
    // The views go before the document they show: members die before the
    // base class deletes its child widgets, so without this the canvas
    // would briefly show a flowchart that no longer exists.
    delete takeCentralWidget();
}

void TForm1::BuildToolbar()
{
    // m_buttons is indexed by button number minus one, not by table order: button 8 sits sixth on
    // the panel but goes in slot 7.
    for (const ToolbarButton& b : kToolbar) {
        auto* button = new QToolButton(m_panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(b.number));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Each button is a 32 x 32 square set 2 pixels below the top of the 37-pixel panel.
        button->setGeometry(b.left, 2, 32, 32);
        const QSize picture(30, b.pictureHeight);
        button->setIconSize(picture);
        button->setIcon(QIcon(ToolbarImage(b.number, picture)));
        connect(button, &QToolButton::clicked, this, b.handler);
        m_buttons[static_cast<size_t>(b.number - 1)] = button;
    }
}

QToolButton* TForm1::AddExtraTool(ExtraTool tool, QAction* action)
{
    const ExtraToolSpot& spot = ExtraToolSpotOf(tool);
    // An action that already has an icon keeps it. Otherwise the spot's picture is used, and when
    // that is missing the icon stays null and the button shows the action's text.
    if (action->icon().isNull())
        action->setIcon(ResourceIcon(QString::fromLatin1(spot.icon)));
    // Adding the action to the window makes its shortcut work wherever the window has focus.
    addAction(action);
    auto* button = new QToolButton(m_panel1);
    button->setObjectName(QString::fromLatin1(spot.name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(spot.left, 2, 32, 32);
    button->setIconSize(QSize(24, 24));
    button->setDefaultAction(action);
    button->setToolTip(action->toolTip());
    // A child widget created after its parent is already visible stays hidden until show() is
    // called, and extra tools can be added after the window is shown.
    button->show();
    return button;
}

QToolButton* TForm1::ExtraToolButton(ExtraTool tool) const
{
    // The button is found by the spot's objectName, so this returns null for a tool that was never
    // added.
    return m_panel1->findChild<QToolButton*>(QString::fromLatin1(ExtraToolSpotOf(tool).name));
}

void TForm1::AddCanvasMenuAction(QAction* action)
{
    // A null action adds a separator, which is owned by the canvas.
    if (!action) {
        action = new QAction(m_dxFlowChart1);
        action->setSeparator(true);
    }
    m_dxFlowChart1->addAction(action);
}

void TForm1::FormCreate()
{
    // Relative paths (the phrase list) are looked up beside the executable.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // Clears the file name, shows the bare title, clears the modified flag and the code view, then
    // starts an empty flowchart.
    SetCurrentFile(QString());
    ShowFileName(m_document.CurrentFileName());
    m_document.SetModifiedFlag(0);
    m_memo1->clear();
    m_document.NewFlowchart();
}

QToolButton* TForm1::SpeedButton(int n) const
{
    // Numbers outside 1..10 return null.
    if (n < 1 || n > static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(n - 1)];
}

void TForm1::SetCurrentFile(const QString& path)
{
    m_document.SetCurrentFileName(path);
}

void TForm1::ShowFileName(const QString& path)
{
    // An empty path shows only the application title; otherwise the file name without its folder
    // follows a dash.
    if (path.isEmpty())
        setWindowTitle(QStringLiteral("%1").arg(ApplicationTitle()));
    else
        setWindowTitle(QStringLiteral("%1 - %2").arg(ApplicationTitle(), QFileInfo(path).fileName()));
}

void TForm1::ShowModified(bool modified)
{
    // The caption has no place for a mark; the flag serves the platforms that
    // show one of their own.
    setWindowModified(modified);
}

void TForm1::dxNavBar1ItemClick(int item)
{
    // The clicked palette item's index goes straight to the document as the kind of block to
    // insert.
    m_document.InsertBlock(item);
}

// --- Toolbar -----------------------------------------------------------------

void TForm1::SpeedButton1Click()
{
    m_documents->New();
}

void TForm1::SpeedButton2Click()
{
    m_documents->Open();
}

void TForm1::SpeedButton3Click()
{
    m_documents->Save();
}

void TForm1::SpeedButton4Click()
{
    m_documents->SaveAs();
}

void TForm1::SpeedButton6Click()
{
    // Checking never blocks: the pupil may send a broken program on purpose.
    // An empty view holds no program to judge; the dialog deals with it.
    const QString text = m_memo1->toPlainText();
    // The current program value is taken once here and passed to the dialog, so the error count
    // asked about and the program sent come from the same parse.
    const std::shared_ptr<const lang::ProgramValue> program = m_program->Value();
    if (!text.trimmed().isEmpty() && AskDownloadDespiteErrors) {
        // The question is asked only when there are errors, and a No answer stops before the
        // dialog opens.
        if (const int errors = program->Parsed().ErrorCount(); errors > 0 && !AskDownloadDespiteErrors(errors))
            return;
    }
    // The download dialog is a direct child of the form and is reused across clicks instead of
    // being built again each time.
    auto* download = findChild<TFormDownload*>(QString(), Qt::FindDirectChildrenOnly);
    if (!download)
        download = new TFormDownload(this);
    download->SetSourceText(text, program);
    download->exec();
}

void TForm1::SpeedButton7Click()
{
    m_documents->GenerateProgramText();
}

void TForm1::SpeedButton9Click()
{
    m_documents->SaveProgramText();
}

void TForm1::SpeedButton10Click()
{
    m_documents->LoadProgramText();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // CanClose decides whether the window may close; ignoring the event keeps the window open.
    if (!m_documents->CanClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::SpeedButton5Click()
{
    // close() sends a close event, so the CanClose check in closeEvent applies to this button too.
    close();
}

void TForm1::SpeedButton8Click()
{
    // Like the download dialog, the about box is created on first use and reused after that.
    auto* about = findChild<TFormAbout*>(QString(), Qt::FindDirectChildrenOnly);
    if (!about)
        about = new TFormAbout(this);
    about->exec();
}

} // namespace talvex
