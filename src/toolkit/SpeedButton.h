#pragma once

// A flat button with a glyph (drawn at its own size, never shrunk to the
// button, so it stays sharp on narrow buttons) that announces its clicks through a subscriber
// list, so that several owners can react to it in a fixed order.

#include "library/Callbacks.h"

#include <QToolButton>

class TSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TSpeedButton(QWidget *parent = nullptr);
    TSpeedButton(const QIcon &glyph, QWidget *parent = nullptr);

    void SetGlyph(const QIcon &glyph);
    QIcon Glyph() const { return icon(); }

    // Off (the default): the list is notified on every click, when the button
    // is released over itself, and on keyboard and programmatic clicks.
    // On: the list is notified as soon as the left mouse button goes down on
    // the button, and again at intervals while it stays pressed (for stepping
    // through a list). Do not open a modal window from a repeating button: the
    // button would not see its release.
    void SetRepeatWhilePressed(bool repeat);
    bool RepeatWhilePressed() const { return FRepeat; }

    // Notified with this button as sender; only while the button is enabled.
    TCallbacks<TSpeedButton> OnClickList;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Init();

    bool FRepeat = false;
};
