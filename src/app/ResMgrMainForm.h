#pragma once

// The base of the main window: closing it runs the ordered shutdown. The first
// close request asks the resource manager to finalize and keeps the window open;
// once every controller is gone the window closes itself. A close request while
// the manager is still waiting drops what is left and closes.

#include <QMainWindow>

class TResourceManagerMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TResourceManagerMainForm(QWidget *parent = nullptr);
    ~TResourceManagerMainForm() override;

    // Added to the caption while the program shuts down.
    static QString FinalizingSuffix();

    // Whether the window may close now; starts or forces the shutdown when not.
    virtual bool CloseQuery();
    // Called just before the manager starts finalizing.
    virtual void BeforeFinalize() { }
    // A finalize handler: marks the caption.
    virtual void OnFinalizeStarted(int index);
    // A released handler: asks the window to close again.
    virtual void OnAllReleased(QObject *owner);

protected:
    // The window's own close query; derived windows refuse here.
    virtual bool FormCloseQuery() { return true; }
    void closeEvent(QCloseEvent *event) override;
};
