#pragma once

// The About window: the program's icon, name and version, a few words of
// credits and links to its web site, each opened with the desktop's browser.

#include <QDialog>
#include <QIcon>
#include <QLabel>

class QPushButton;

// A label whose caption is a web address; a click on it opens that address.
class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(const QString &address, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Open();
};

class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *owner = nullptr);

    // The icon shown; until one is set, the application's window icon.
    void SetProgramIcon(const QIcon &icon);

    QLabel *ProgramImage = nullptr; // the program icon
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    TLinkLabel *lblSite = nullptr;
    TLinkLabel *lblData = nullptr;
    TLinkLabel *lblFeedback = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateTexts();

    QIcon FIcon;
};

// The one About window, made by the main window when first asked for.
extern TAboutBox *AboutBox;
