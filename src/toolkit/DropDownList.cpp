#include "toolkit/DropDownList.h"

TDropDownList::TDropDownList(QWidget *parent)
    : QComboBox(parent)
{
}

void TDropDownList::showPopup()
{
    emit dropDown();
    FDropped = true;
    QComboBox::showPopup();
}

void TDropDownList::hidePopup()
{
    QComboBox::hidePopup();
    // The list may be hidden more than once per opening (a click and the
    // focus change that follows); the owner hears of it once.
    if (!FDropped)
        return;
    FDropped = false;
    emit closeUp();
}
