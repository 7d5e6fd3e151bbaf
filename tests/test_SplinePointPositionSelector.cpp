// "Позиция точки" driven by keys and clicks: rounding at the caret, the range
// and restore buttons, "Принять" only with two numbers, the values returned
// exactly, and "Отменить" and Escape leaving without accepting.

#include "digitizer/SplinePointPositionSelector.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Executes the dialog, acting on it once it is shown.
bool ExecuteActing(
    TScaledImagePointPositionSelector &dialog, double initialY, double initialX, const std::function<void()> &act)
{
    QTimer::singleShot(0, &dialog, [&] {
        QTest::qWait(10); // the focus and the select-all of the shown dialog
        act();
        if (dialog.isVisible())
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    });
    return dialog.Execute(100, -100, 1e6, -1e6, initialY, initialX);
}

} // namespace

TEST(SplinePointPositionSelector, RoundsAtTheCaret)
{
    const struct
    {
        int caret; // characters before the caret in "12345.678"
        const char *result;
    } cases[] = { { 3, "12300" }, { 7, "12345.7" }, { 5, "12346" } };
    for (const auto &c : cases) {
        TScaledImagePointPositionSelector dialog;
        QString text;
        ExecuteActing(dialog, 0, 12345.678, [&] {
            QLineEdit *edit = dialog.ValueEditX;
            EXPECT_EQ(edit->text(), QStringLiteral("12345.678"));
            QTest::keyClick(edit, Qt::Key_Home);
            for (int i = 0; i < c.caret; ++i)
                QTest::keyClick(edit, Qt::Key_Right);
            QTest::mouseClick(dialog.RoundItX, Qt::LeftButton);
            text = edit->text();
        });
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.caret;
    }
}

TEST(SplinePointPositionSelector, ButtonsAcceptAndExactValues)
{
    TScaledImagePointPositionSelector dialog;
    // Confirmed unchanged, 0.1 comes back as 0.1.
    EXPECT_TRUE(ExecuteActing(dialog, 0.1, 0.3, [&] { QTest::keyClick(dialog.ValueEditX, Qt::Key_Return); }));
    EXPECT_EQ(dialog.X(), 0.3);
    EXPECT_EQ(dialog.Y(), 0.1);

    EXPECT_TRUE(ExecuteActing(dialog, 7, 3, [&] {
        QTest::mouseClick(dialog.ToLeftX, Qt::LeftButton);
        EXPECT_EQ(dialog.ValueEditX->text(), QStringLiteral("-1000000"));
        QTest::mouseClick(dialog.ToRightY, Qt::LeftButton);
        EXPECT_EQ(dialog.ValueEditY->text(), QStringLiteral("100"));
        QTest::mouseClick(dialog.RestoreInitialX, Qt::LeftButton);
        // An invalid y holds "Принять" back until it is a number again.
        dialog.ValueEditY->setFocus();
        QTest::keyClick(dialog.ValueEditY, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.ValueEditY, QStringLiteral("2,5x"));
        EXPECT_FALSE(dialog.AcceptBtn->isEnabled());
        QTest::keyClick(dialog.ValueEditY, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(dialog.ValueEditY, Qt::Key_Backspace);
        EXPECT_TRUE(dialog.AcceptBtn->isEnabled());
        QTest::mouseClick(dialog.AcceptBtn, Qt::LeftButton);
    }));
    EXPECT_EQ(dialog.X(), 3);
    EXPECT_EQ(dialog.Y(), 2.5);
}

TEST(SplinePointPositionSelector, CancelAndEscapeDoNotAccept)
{
    for (const bool escape : { false, true }) {
        TScaledImagePointPositionSelector dialog;
        bool closed = false;
        const bool accepted = ExecuteActing(dialog, 1, 2, [&] {
            QTest::keyClicks(dialog.ValueEditX, QStringLiteral("5"));
            if (escape)
                QTest::keyClick(dialog.ValueEditX, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
            closed = !dialog.isVisible();
        });
        EXPECT_FALSE(accepted) << escape;
        EXPECT_TRUE(closed) << escape;
    }
}
