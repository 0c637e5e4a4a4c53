/*
 * Builds the download dialog and drives one download through it. FormCreate lays out the port row,
 * the editable program text with its download button, a progress bar and a message label, and
 * connects them to the RobotLink member. Opening a port goes through m_link.Port(); ShowPortState
 * then locks the port list, and ShowDeviceName keeps naming the opened device. A download reuses
 * the program value handed over by SetSourceText, or makes one from Memo2's text, and
 * RunDownloadPreparation may call back StartTransfer. The link's progress and finish signals then
 * update the progress bar and show the result prompt.
 */
#include "link/ui/downloaddialog.h"

#include "app/prompter.h"
#include "app/rawbytehighlighter.h"
#include "lang/programvalue.h"
#include "link/downloadprep.h"
#include "link/portnames.h"
#include "render/fonts.h"
#include "text/gbk.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace talvex {

namespace {

// The list offers port numbers 1 to kPortCount; index i of ComboBox1 stands for port i + 1, which
// Button1Click and ShowDeviceName both rely on.
constexpr int kPortCount = 8;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog, Qt makes push buttons auto-default; turning that off means Enter never
    // clicks whichever of these buttons had focus last.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormDownload::TFormDownload(QWidget* parent) : QDialog(parent), m_link(this)
{
    // Every widget pointer stays null until FormCreate has run, so nothing before this call may
    // touch them.
    FormCreate();
}

TFormDownload::~TFormDownload()
{
    // The worker must be gone before the controls it reports to.
    m_link.StopTransfer();
}

void TFormDownload::FormCreate()
{
    setObjectName(QStringLiteral("TFormDownload"));
    setWindowTitle(QString::fromUtf8(u8"TALVEX下载"));
    setFont(SongFont(16));

    Label1 = new QLabel(QStringLiteral("COM:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (int n = 1; n <= kPortCount; ++n)
        ComboBox1->addItem(QString::number(n));
    ComboBox1->setCurrentIndex(0);
    LabelDevice = new QLabel(this);
    LabelDevice->setObjectName(QStringLiteral("LabelDevice"));
    LabelDevice->setMinimumWidth(160);
    Button1 = MakeButton(this, "Button1", u8"打开串口");
    Button2 = MakeButton(this, "Button2", u8"关闭串口");

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(Label1);
    portRow->addWidget(ComboBox1);
    portRow->addWidget(LabelDevice, 1);
    portRow->addWidget(Button1);
    portRow->addWidget(Button2);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    Memo2 = new QPlainTextEdit(panel);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setMinimumSize(520, 340);
    new RawByteHighlighter(Memo2->document());
    Button6 = MakeButton(panel, "Button6", u8"下载");
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(Memo2);
    auto* downloadRow = new QHBoxLayout;
    downloadRow->addStretch(1);
    downloadRow->addWidget(Button6);
    panelLayout->addLayout(downloadRow);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // ShowIdleProgress works on ProgressBar1, so it can only run once the bar exists.
    ShowIdleProgress();

    LabelLogo = new QLabel(QStringLiteral("VORNACO"), this);
    LabelLogo->setObjectName(QStringLiteral("LabelLogo"));
    QFont logoFont = LabelLogo->font();
    logoFont.setBold(true);
    logoFont.setItalic(true);
    logoFont.setPixelSize(20);
    LabelLogo->setFont(logoFont);
    LabelLogo->setStyleSheet(QStringLiteral("color: #1c4f9c"));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setStyleSheet(QStringLiteral("color: #b00000"));

    Button5 = MakeButton(this, "Button5", u8"退出下载");
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(ProgressBar1, 1);
    bottomRow->addWidget(Button5);

    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(LabelLogo);
    logoRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(logoRow);
    layout->addLayout(portRow);
    layout->addWidget(panel, 1);
    layout->addWidget(LabelMessage);
    layout->addLayout(bottomRow);
    // A fixed size constraint keeps the dialog at its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The buttons and the list start as for a closed port, and the label names the port of the
    // first list entry.
    ShowPortState(false);
    ShowDeviceName();

    connect(Button1, &QPushButton::clicked, this, &TFormDownload::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormDownload::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TFormDownload::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFormDownload::Button6Click);
    // An edit makes the handed-over program stale; the next download reads
    // the text again.
    connect(Memo2, &QPlainTextEdit::textChanged, this, [this] { m_program.reset(); });
    // The list is disabled while a port is open, so in practice the label follows the list only
    // for a closed port.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormDownload::ShowDeviceName);
    connect(&m_link, &RobotLink::TransferFinished, this, &TFormDownload::TransferDone);
    connect(&m_link, &RobotLink::TransferProgress, this, [this](int sent, int total) {
        // The first report comes with the robot's grant.
        ProgressBar1->setFormat(QStringLiteral("%v / %m"));
        // A total of 0 would give the range 0..0, which QProgressBar draws as a busy indicator, so
        // the maximum is kept at least 1; sent 3 of total 12 shows "3 / 12".
        ProgressBar1->setRange(0, std::max(total, 1));
        ProgressBar1->setValue(sent);
        ProgressBar1->setTextVisible(true);
    });
    // A port that vanishes on its own resets the controls through PortLost, which explains what
    // happened in LabelMessage.
    connect(&m_link.Port(), &SerialPortAdapter::PortLost, this, &TFormDownload::PortLost);
}

void TFormDownload::SetSourceText(const QString& text, std::shared_ptr<const lang::ProgramValue> program)
{
    Memo2->setPlainText(text);
    // setPlainText fires textChanged, whose handler clears m_program, so the program must be
    // stored after the text; in the other order it would be dropped at once.
    m_program = std::move(program);
}

void TFormDownload::showEvent(QShowEvent* event)
{
    // Adapters may have come or gone since the last showing.
    ShowDeviceName();
    // During a running transfer the bar keeps its counts, so reopening the dialog mid-download
    // still shows the progress.
    if (!m_link.IsTransferRunning())
        ShowIdleProgress();
    QDialog::showEvent(event);
    // Centred on the screen rather than over the main window.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormDownload::ShowIdleProgress()
{
    // The range is 0..1 rather than 0..0, which would animate a busy indicator.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    // No count to show until a transfer reports its data packets.
    ProgressBar1->setTextVisible(false);
}

void TFormDownload::ShowDeviceName()
{
    // While a port is open the label names the device in use, whatever the
    // list shows.
    if (m_link.Port().IsOpen()) {
        LabelDevice->setText(m_openLabel);
        return;
    }
    const QList<PortInfo> ports = AvailablePorts();
    const PortInfo port = PortForNumber(ComboBox1->currentIndex() + 1, ports);
    // An empty device means PortForNumber found nothing for the chosen number, so the label shows
    // a placeholder instead of a port.
    LabelDevice->setText(port.device.isEmpty() ? QString::fromUtf8(u8"(无此串口)") : PortLabel(port));
    // With no port at all, the likely reason is the cable or its driver.
    if (ports.isEmpty())
        LabelMessage->setText(NoPortsMessage());
    else if (LabelMessage->text() == NoPortsMessage())
        LabelMessage->clear();
}

void TFormDownload::ShowPortState(bool open)
{
    Button1->setEnabled(!open);
    Button2->setEnabled(open);
    // The list chooses the port to open; it cannot change the open one.
    ComboBox1->setEnabled(!open);
    ShowDeviceName();
}

void TFormDownload::PortLost()
{
    const QString device = m_openDevice;
    ShowPortState(false);
    // The message names the device stored when the port was opened.
    LabelMessage->setText(QString::fromUtf8(u8"串口%1已断开: 设备已被拔出或不再响应。").arg(device));
}

void TFormDownload::ShowError(const std::string& gbkMessage)
{
    // Messages arrive GBK-encoded and are converted with FromGbk before the prompt shows them
    // under the dialog's title.
    Prompts().Tell(this, Prompter::Icon::Critical, windowTitle(), FromGbk(gbkMessage));
}

void TFormDownload::Button1Click()
{
    // On failure nothing else changes; the controls stay as for a closed port.
    if (const Status opened = m_link.Port().OpenPort(ComboBox1->currentIndex() + 1); !opened) {
        ShowError(opened.Message());
        return;
    }
    LabelMessage->clear();
    m_openDevice = m_link.Port().DeviceName();
    m_openLabel = PortLabel(PortForNumber(ComboBox1->currentIndex() + 1));
    // The list's label for that number is kept only when it begins with the device actually
    // opened; otherwise the bare device name is shown.
    if (!m_openLabel.startsWith(m_openDevice))
        m_openLabel = m_openDevice;
    ShowPortState(true);
}

void TFormDownload::Button2Click()
{
    // The port is closed first, because ShowDeviceName checks IsOpen; only then does the label go
    // back to naming the list's port.
    m_link.Port().ClosePort();
    ShowPortState(false);
}

void TFormDownload::Button5Click()
{
    // done hides the dialog with result 1 but leaves m_link running, and showEvent keeps the bar's
    // counts on the next showing.
    done(1);
}

void TFormDownload::Button6Click()
{
    // m_program is null when nothing was handed over or after an edit; the program made here from
    // the GBK text is kept, so a second download without edits reuses it.
    if (!m_program)
        m_program = std::make_shared<const lang::ProgramValue>(ToGbk(Memo2->toPlainText()));
    // RunDownloadPreparation gets the line count and cleaned bytes and calls StartTransfer with
    // the bytes when it goes ahead; a failing Status is shown as an error.
    const Status prepared = RunDownloadPreparation(m_program->LineCount(), m_program->CleanedBytes(),
                                                   [this](const std::string& bytes) { StartTransfer(bytes); });
    if (!prepared)
        ShowError(prepared.Message());
}

void TFormDownload::StartTransfer(const std::string& bytes)
{
    // On failure the download button and the bar stay as they were.
    if (const Status started = m_link.StartTransfer(bytes); !started) {
        ShowError(started.Message());
    } else {
        // Download stays disabled until TransferDone; the bar shows the waiting text in a 0..1
        // range until the first TransferProgress report replaces it.
        Button6->setEnabled(false);
        ProgressBar1->setRange(0, 1);
        ProgressBar1->setValue(0);
        ProgressBar1->setFormat(QString::fromUtf8(u8"等待机器人应答"));
        ProgressBar1->setTextVisible(true);
    }
}

void TFormDownload::TransferDone(int byteCount, bool success)
{
    // The result text is built from the byte count and success flag, then converted from GBK. The
    // button is enabled again whatever the outcome, and the bar keeps its last counts.
    Prompts().Tell(this, Prompter::Icon::None, windowTitle(), FromGbk(TransferResultText(byteCount, success)));
    Button6->setEnabled(true);
}

} // namespace talvex
