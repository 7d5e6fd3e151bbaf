/*
 * Checks that TToolkitStyle draws both toolbar extension glyphs itself at whatever size is asked,
 * each orientation a distinct picture, while other icons and pixel metrics come from its base
 * style.
 */
#include "support/ImageChecks.h"
#include "toolkit/ToolkitStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(ToolkitStyle, ExtensionGlyphsAreDrawnNotLoaded)
{
    TToolkitStyle style;
    for (const auto glyph : { QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton }) {
        const QIcon icon = style.standardIcon(glyph);
        ASSERT_FALSE(icon.isNull());
        for (int size : { 16, 32 }) {
            const QImage image = icon.pixmap(QSize(size, size)).toImage();
            EXPECT_EQ(image.size(), QSize(size, size));
            const int opaque = OpaquePixels(image);
            // The bounds scale with the size: at 16 the glyph needs more than 8 and fewer than 128
            // opaque pixels, at 32 more than 16 and fewer than 512, so it is neither blank nor a
            // filled square.
            EXPECT_GT(opaque, size / 2);
            EXPECT_LT(opaque, size * size / 2);
        }
    }
    // The horizontal glyph points right, the vertical one down: not the same picture.
    EXPECT_NE(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage(),
        style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).pixmap(16).toImage());
    // Everything else is the platform style's.
    EXPECT_FALSE(style.standardIcon(QStyle::SP_DialogOkButton).isNull());
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ButtonMargin), style.baseStyle()->pixelMetric(QStyle::PM_ButtonMargin));
}
