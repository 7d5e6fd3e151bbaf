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
    // After the list has closed, whether or not an item was chosen.
    void closeUp();

private:
    bool FDropped = false;
};
