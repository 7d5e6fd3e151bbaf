#pragma once

// The main window on the bundled library for the tests of the windows it
// opens: the data opened afresh, every question answered "no".

#include "library/QVContainer.h"
#include "model/SplineFormats.h"
#include "windows/QVMainFormV2.h"

#include <memory>

inline std::unique_ptr<TQuarvelForm> StartBundledMainForm()
{
    RegisterCurveFormats();
    ResetGlobalDataForTesting();
    OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
    auto form = std::make_unique<TQuarvelForm>();
    form->AskYesNo = [](const QString &, const QString &) { return false; };
    return form;
}
