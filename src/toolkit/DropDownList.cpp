#include "toolkit/DropDownList.h"

TDropDownList::TDropDownList(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &TDropDownList::EmitCloseUp);
}

void TDropDownList::showPopup()
{
    // A close-up still on its way belongs to the previous opening.
    EmitCloseUp();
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
    // A pick becomes current only after the popup has closed, and is then
    // announced by activated(); a list closed without a pick (Escape, a click
    // elsewhere) hears nothing more, so the next turn of the event loop tells.
    FCloseUpPending = true;
    QMetaObject::invokeMethod(this, &TDropDownList::EmitCloseUp, Qt::QueuedConnection);
}

void TDropDownList::EmitCloseUp()
{
    if (!FCloseUpPending)
        return;
    FCloseUpPending = false;
    emit closeUp();
}
