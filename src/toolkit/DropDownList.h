#pragma once

// A drop-down list that tells when its list opens and closes, so that its
// owner can fill it on demand and act on the choice when it closes.

#include <QComboBox>

class TDropDownList : public QComboBox
{
    Q_OBJECT
public:
    explicit TDropDownList(QWidget *parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

signals:
    // Before the list opens.
    void dropDown();
    // After the list has closed, whether or not an item was chosen; an item
    // picked with the mouse or the keyboard is already the current one.
    void closeUp();

private:
    void EmitCloseUp();

    bool FDropped = false;
    bool FCloseUpPending = false;
};
