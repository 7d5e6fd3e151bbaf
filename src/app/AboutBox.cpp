#include "app/AboutBox.h"

#include "app/AppUtils.h"
#include "app/WebSite.h"
#include "platform/ShellOpen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; it is assigned elsewhere when the window is first made.
TAboutBox *AboutBox = nullptr;

namespace {

// Used both for the label's fixed size and for the pixmap request, so the picture fills the label
// exactly.
constexpr int IconSize = 64;

} // namespace

TLinkLabel::TLinkLabel(const QString &address, QWidget *parent)
    : QLabel(address, parent)
{
    // Plain text: the caption is the address itself, opened as it stands.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse click does not take focus, but the keyboard can still reach the
    // label and activate it through keyPressEvent.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(address);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette palette = this->palette();
    // Draws the caption in the palette's link colour, so it looks like a link under the current
    // style.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    setPalette(palette);
    connect(this, &TLinkLabel::clicked, this, &TLinkLabel::Open);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label, after pressing and dragging away, does not count as a click.
    // The event still goes on to QLabel either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent *event)
{
    // These keys activate the link and are consumed; all others go to QLabel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLinkLabel::Open()
{
    // text() is the address given to the constructor, unchanged because the label uses plain text
    // format.
    Platform::ShellOpen(text());
}

TAboutBox::TAboutBox(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QCoreApplication::translate("AboutBox", "О программе..."));
    // Removes the title bar's context help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramImage = new QLabel(this);
    ProgramImage->setFixedSize(IconSize, IconSize);
    ProgramImage->setAlignment(Qt::AlignCenter);

    ProductName = new QLabel(QStringLiteral("Quarvel"), this);
    QFont large = ProductName->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    ProductName->setFont(large);

    Version = new QLabel(this);
    Version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *credits = new QLabel(QCoreApplication::translate("AboutBox", "Калькулятор светодиодов."), this);
    Copyright = new QLabel(
        QCoreApplication::translate("AboutBox", "© Авторы Quarvel. Программа распространяется свободно, без каких-либо гарантий."), this);
    Copyright->setWordWrap(true);

    lblSite = new TLinkLabel(ProgramWebSiteUrl(), this);
    lblData = new TLinkLabel(ProgramDataPageUrl(), this);
    lblFeedback = new TLinkLabel(ProgramFeedbackPageUrl(), this);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Kept so other code can reach the button. accepted closes the dialog with QDialog::Accepted.
    OKButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(ProductName);
    text->addWidget(Version);
    text->addSpacing(8);
    text->addWidget(credits);
    text->addWidget(Copyright);
    text->addSpacing(8);
    text->addWidget(lblSite);
    text->addWidget(lblData);
    text->addWidget(lblFeedback);

    auto *body = new QHBoxLayout;
    body->addWidget(ProgramImage, 0, Qt::AlignTop);
    body->addSpacing(12);
    body->addLayout(text, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Copyright->setFixedWidth(320);

    // The picture is drawn when the window is first shown: rendering it at
    // start-up would delay the main window for a box few people open.
    Version->setText(QStringLiteral("v.") + (MyApp ? MyApp->FileVersion : QString()));
}

void TAboutBox::SetProgramIcon(const QIcon &icon)
{
    // While the window is hidden, the icon is only stored and is applied on the next show.
    FIcon = icon;
    if (isVisible())
        UpdateTexts();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The window is made at start and shown much later: pick up the icon the
    // application has by then.
    UpdateTexts();
    QDialog::showEvent(event);
}

void TAboutBox::UpdateTexts()
{
    // MyApp is checked for null, so this runs again at each show and picks up the version once
    // MyApp exists.
    Version->setText(QStringLiteral("v.") + (MyApp ? MyApp->FileVersion : QString()));
    const QIcon icon = FIcon.isNull() ? QApplication::windowIcon() : FIcon;
    // Passing the device pixel ratio renders the icon at the screen's density; at ratio 2 the 64 ×
    // 64 label gets a 128 × 128 pixel image.
    ProgramImage->setPixmap(icon.pixmap(QSize(IconSize, IconSize), devicePixelRatioF()));
}
