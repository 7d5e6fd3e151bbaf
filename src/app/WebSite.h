#pragma once

// The program's web site: its name, written under charts as a watermark, and
// the pages the About window links to. Kept in one place so they cannot drift.

#include <QString>

inline QString ProgramWebSiteName()
{
    return QStringLiteral("quarvel.org");
}

inline QString ProgramWebSiteUrl()
{
    return QStringLiteral("https://") + ProgramWebSiteName() + u'/';
}

// New program versions and library data.
inline QString ProgramDataPageUrl()
{
    return ProgramWebSiteUrl() + QStringLiteral("data/");
}

inline QString ProgramFeedbackPageUrl()
{
    return ProgramWebSiteUrl() + QStringLiteral("feedback/");
}
