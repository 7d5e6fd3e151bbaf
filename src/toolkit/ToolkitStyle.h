#pragma once

// The application's style: the platform's, with the few standard glyphs that
// the windows show drawn as vector shapes. Qt reads those glyphs from PNG
// resources, and the first PNG read loads every image-format plugin, which
// costs a noticeable part of the start-up for a glyph that is rarely seen.

#include <QProxyStyle>

class TToolkitStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Takes the default style of the platform as its base.
    TToolkitStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};
