/*
 * Tests the value entry frame and its free helpers. ReadValueText parses text with either '.' or
 * ',' as the decimal point, while FormatValueText and RangeLegend round to one decimal and drop a
 * trailing zero. The parameterised fixture builds a 20..1000 mA frame once per separator, counts
 * OnChange calls, collects OnKey text, and sends key events straight to editValue. The tests cover
 * range with tolerance, the red text colour, focus selection, switching input off to a fixed text,
 * the slider mode, and where the icon is painted beside the frame.
 */
#include "toolkit/IntSlider.h"
#include "windows/ValueFrame.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// The macros place PrintTo in Qt's namespace when Qt is built with one, so gtest finds it for
// QChar by argument-dependent lookup.
QT_BEGIN_NAMESPACE
// Names the separator in test output.
inline void PrintTo(QChar c, std::ostream *os)
{
    *os << "'" << QString(c).toStdString() << "'";
}
QT_END_NAMESPACE

TEST(ValueFrameRules, ReadsWithEitherSeparator)
{
    struct Case
    {
        const char *text;
        std::optional<double> expected;
    };
    // Text is rejected when it mixes both marks, carries units, or spells out inf or nan.
    const Case cases[] = {
        { "18", 18 },
        { "1002,5", 1002.5 },
        { "1002.5", 1002.5 },
        { " -40 ", -40 },
        { "1e3", 1000 },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "1.2.3", std::nullopt },
        { "1,000.5", std::nullopt },
        { "12 mA", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
    };
    // Every case runs under both separators, so "1002,5" and "1002.5" parse the same whichever one
    // the frame uses.
    for (QChar separator : { QChar(u'.'), QChar(u',') }) {
        for (const Case &c : cases)
            EXPECT_EQ(ReadValueText(QString::fromUtf8(c.text), separator), c.expected)
                << c.text << " with " << char(separator.unicode());
    }
    // A separator other than the two: "." still counts as the decimal point, "," does not.
    EXPECT_EQ(ReadValueText(QStringLiteral("2.5"), QChar(0x066B)), 2.5);
    // Under an unrelated separator the comma has no meaning, so "2,5" does not parse.
    EXPECT_EQ(ReadValueText(QStringLiteral("2,5"), QChar(0x066B)), std::nullopt);
}

TEST(ValueFrameRules, WritesWholeNumbersWithoutDecimals)
{
    struct Case
    {
        double value;
        const char *point, *comma;
    };
    // Values are rounded to one decimal and a trailing ".0" is dropped. For example, 349.96
    // becomes 350.0 and is written "350", 85.04 is written "85", -0.04 rounds to "0" with no minus
    // sign, and 0.25 becomes "0.3".
    const Case cases[] = {
        { 350, "350", "350" },
        { 349.96, "350", "350" },
        { 85.5, "85.5", "85,5" },
        { 85.1, "85.1", "85,1" },
        { 85.04, "85", "85" },
        { -0.04, "0", "0" },
        { -12.5, "-12.5", "-12,5" },
        { 0.25, "0.3", "0,3" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatValueText(c.value, u'.'), QString::fromUtf8(c.point)) << c.value;
        EXPECT_EQ(FormatValueText(c.value, u','), QString::fromUtf8(c.comma)) << c.value;
    }
    // The legend is min, "..", max, a space, then the units, with numbers written as above.
    EXPECT_EQ(RangeLegend(20, 1000, QStringLiteral("mA"), u'.'), QStringLiteral("20..1000 mA"));
    EXPECT_EQ(RangeLegend(-40, 85.5, QStringLiteral("°C"), u','), QStringLiteral("-40..85,5 °C"));
}

// A current frame for 20..1000 mA under a given decimal separator.
class ValueFrame : public ::testing::TestWithParam<QChar>
{
protected:
    // The separator is set before the other setters so that the texts they produce use it.
    void SetUp() override
    {
        frame.SetDecimalSeparator(GetParam());
        frame.SetUnits(QStringLiteral("mA"));
        frame.SetMin(20);
        frame.SetMax(1000);
        frame.OnChange = [this](TfrmValue &sender) {
            // The sender passed to OnChange must be the frame itself.
            EXPECT_EQ(&sender, &frame);
            ++changes;
        };
        frame.OnKey = [this](TfrmValue &, const QString &key) { keys += key; };
    }
    void Press(int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(frame.editValue, &press);
    }
    void Type(const QString &text)
    {
        for (QChar c : text)
            Press(0, QString(c));
    }
    QString Sep() const { return QString(GetParam()); }
    // Red means the edit's active text colour is exactly Qt::red.
    bool Red() const { return frame.editValue->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red); }

    TfrmValue frame;
    int changes = 0;
    QString keys;
};

TEST_P(ValueFrame, RangeAndToleranceDecideTheValue)
{
    struct Case
    {
        QString text;
        bool has, below, above;
        double value;
    };
    // The cases show a tolerance between 2.5 and 3. 18 and 1002.5 are accepted and clamped to 20
    // and 1000. 17 and 1003 are flagged out of range, and Value returns them unclamped.
    const Case cases[] = {
        { QStringLiteral("18"), true, false, false, 20 },
        { QStringLiteral("17"), false, true, false, 17 },
        { QStringLiteral("500"), true, false, false, 500 },
        { QStringLiteral("1002,5"), true, false, false, 1000 },
        { QStringLiteral("1002.5"), true, false, false, 1000 },
        { QStringLiteral("1003"), false, false, true, 1003 },
    };
    for (const Case &c : cases) {
        frame.editValue->setText(c.text);
        EXPECT_EQ(frame.HasValue(), c.has) << c.text.toStdString();
        EXPECT_EQ(frame.BelowRange(), c.below) << c.text.toStdString();
        EXPECT_EQ(frame.AboveRange(), c.above) << c.text.toStdString();
        EXPECT_EQ(frame.Value(), c.value) << c.text.toStdString();
        // The text turns red exactly when HasValue is false.
        EXPECT_EQ(Red(), !c.has) << c.text.toStdString();
    }
    // Empty text, letters and a lone minus set none of the flags, show red, and make Value throw.
    for (const QString &text : { QString(), QStringLiteral("abc"), QStringLiteral("-") }) {
        frame.editValue->setText(text);
        EXPECT_FALSE(frame.HasValue() || frame.BelowRange() || frame.AboveRange()) << text.toStdString();
        EXPECT_TRUE(Red()) << text.toStdString();
        EXPECT_THROW(frame.Value(), EValueConvertError);
    }
    // The colour follows the range too.
    frame.editValue->setText(QStringLiteral("17"));
    // Lowering the minimum updates the colour of the text already in the edit, without new input.
    frame.SetMin(10);
    EXPECT_FALSE(Red());
}

TEST_P(ValueFrame, SetValueAndLegendUseTheSeparator)
{
    // 350 and then 349.96 both show "350". With 85.5 that makes two changes, so notification
    // follows a change of the shown text.
    frame.SetValue(350);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("350"));
    frame.SetValue(349.96);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("350"));
    frame.SetValue(85.5);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("85") + Sep() + u'5');
    EXPECT_EQ(frame.Value(), 85.5);
    EXPECT_EQ(changes, 2); // 350 twice is one change

    EXPECT_EQ(frame.lblLegend->text(), QStringLiteral("20..1000 mA"));
    // The legend is rebuilt with the separator: 0.5 is written "0" + Sep() + "5".
    frame.SetMin(0.5);
    EXPECT_EQ(frame.lblLegend->text(), QStringLiteral("0") + Sep() + QStringLiteral("5..1000 mA"));
    frame.SetUnits(QStringLiteral("°C"));
    EXPECT_EQ(frame.lblLegend->text(), QStringLiteral("0") + Sep() + QStringLiteral("5..1000 °C"));
    EXPECT_EQ(frame.lblUnit->text(), QStringLiteral("°C"));
}

TEST_P(ValueFrame, KeysOutsideNumbersGoToOnKey)
{
    // Both marks are typed into the edit as the frame's own separator. Each of the six characters
    // is one change.
    Type(QStringLiteral("-1,5.2"));
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("-1") + Sep() + u'5' + Sep() + u'2');
    EXPECT_EQ(changes, 6);
    frame.editValue->clear();
    Type(QStringLiteral("3"));
    // A letter, a space and a Cyrillic letter go to OnKey and leave the edit as it was.
    Type(QStringLiteral("L ж"));
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("3"));
    EXPECT_EQ(keys, QStringLiteral("L ж"));
    // Control keys and shortcuts stay with the edit; an Alt chord types nothing.
    Press(Qt::Key_Backspace, QStringLiteral("\b"));
    Press(Qt::Key_A, QStringLiteral("a"), Qt::AltModifier);
    EXPECT_EQ(keys, QStringLiteral("L ж"));
    EXPECT_TRUE(frame.editValue->text().isEmpty());
    Press(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier); // paste: whatever it brings, not a search
    EXPECT_EQ(keys, QStringLiteral("L ж"));
}

TEST_P(ValueFrame, EnteringSelectsAllAndClearAlwaysNotifies)
{
    frame.SetValue(350);
    // Gaining focus selects the whole text.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(frame.editValue, &focus);
    EXPECT_EQ(frame.editValue->selectedText(), QStringLiteral("350"));

    changes = 0;
    // Clear notifies even when the edit is already empty.
    frame.Clear();
    EXPECT_TRUE(frame.editValue->text().isEmpty());
    EXPECT_EQ(changes, 1);
    frame.Clear();
    EXPECT_EQ(changes, 2);
}

TEST_P(ValueFrame, SwitchingOffShowsTheFixedTextAndOnBringsBackTheUsers)
{
    frame.SetMin(-40);
    frame.SetMax(85);
    frame.SetDisabledText(QStringLiteral("25"));
    frame.editValue->setText(QStringLiteral("40") + Sep() + u'5');
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("40") + Sep() + u'5'); // nothing shown while on
    changes = 0;

    // Switching off keeps the user's text, shows the disabled text, disables the edit and the mode
    // button, hides the legend, and counts one change.
    frame.SetInputOn(false);
    EXPECT_FALSE(frame.InputOn());
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("25"));
    EXPECT_EQ(frame.SavedText(), QStringLiteral("40") + Sep() + u'5');
    EXPECT_FALSE(frame.editValue->isEnabled());
    EXPECT_FALSE(frame.btnModeChange->isEnabled());
    EXPECT_TRUE(frame.lblLegend->isHidden());
    EXPECT_EQ(changes, 1);

    // While the input is off, the disabled text is what is shown, and SetValue only updates the
    // saved text.
    frame.SetDisabledText(QStringLiteral("30"));
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("30"));
    frame.SetValue(50);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("30"));
    EXPECT_EQ(frame.SavedText(), QStringLiteral("50"));
    frame.SetInputOn(false); // no change of state, nothing happens
    // A count of 2 means only one of the calls made while off notified, and the repeated
    // SetInputOn(false) added none.
    EXPECT_EQ(changes, 2);

    // Switching back on restores the saved "50", re-enables the controls, shows the legend and
    // counts one change.
    frame.SetInputOn(true);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("50"));
    EXPECT_TRUE(frame.editValue->isEnabled());
    EXPECT_TRUE(frame.btnModeChange->isEnabled());
    EXPECT_FALSE(frame.lblLegend->isHidden());
    EXPECT_EQ(changes, 3);
}

TEST_P(ValueFrame, SliderStandsInForTheEdit)
{
    // 349 is deliberately not a multiple of the step.
    frame.SetStep(10);
    frame.SetValue(349);
    EXPECT_TRUE(frame.Slider()->isHidden());
    frame.btnModeChange->click();
    ASSERT_TRUE(frame.SliderShown());
    EXPECT_TRUE(frame.editValue->isHidden());
    EXPECT_TRUE(frame.lblUnit->isHidden());
    EXPECT_TRUE(frame.lblLegend->isHidden());
    // The slider takes the value as it is, without snapping to the step.
    EXPECT_EQ(frame.Slider()->value(), 349);
    EXPECT_EQ(frame.Slider()->Step(), 10);

    changes = 0;
    // Right moves from 349 to 350, the next multiple of 10 rather than 349 + 10, and the edit
    // follows with one change.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(frame.Slider(), &right);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("350"));
    EXPECT_EQ(changes, 1);

    // Fractional bounds are rounded to the nearest integer for the slider: 19.6 becomes 20 and
    // 700.4 becomes 700.
    frame.SetMin(19.6);
    frame.SetMax(700.4);
    EXPECT_EQ(frame.Slider()->minimum(), 20);
    EXPECT_EQ(frame.Slider()->maximum(), 700);
    frame.SetValue(600);
    EXPECT_EQ(frame.Slider()->value(), 600);

    // Switching off returns to the edit.
    frame.SetInputOn(false);
    EXPECT_FALSE(frame.SliderShown());
    EXPECT_FALSE(frame.editValue->isHidden());
    frame.SetInputOn(true);
    EXPECT_EQ(frame.editValue->text(), QStringLiteral("600"));
    // The mode button toggles, so two clicks return to the edit with its legend.
    frame.btnModeChange->click();
    frame.btnModeChange->click();
    EXPECT_FALSE(frame.SliderShown());
    EXPECT_FALSE(frame.lblLegend->isHidden());
}

// Tests are named Point or Comma after their separator.
INSTANTIATE_TEST_SUITE_P(Separators, ValueFrame, ::testing::Values(QChar(u'.'), QChar(u',')),
    [](const auto &info) { return info.param == u'.' ? "Point" : "Comma"; });

TEST(ValueFrameIcon, DrawnLeftOfTheFrameOnlyWhileVisible)
{
    QWidget parent;
    parent.resize(300, 100);
    TfrmValue frame(&parent);
    frame.move(40, 10);
    // The frame has a fixed size of 176 × 38 regardless of the parent.
    EXPECT_EQ(frame.size(), QSize(176, 38));
    const QRect icon = frame.IconRect();
    EXPECT_EQ(icon.right(), 40 - 2); // one free pixel before the frame
    // The icon is centred vertically on the edit, in the parent's coordinates.
    EXPECT_EQ(icon.center().y(), 10 + frame.editValue->geometry().center().y());

    const auto paint = [&] {
        // The image has the parent's size, so ink drawn anywhere DrawIcon reaches is visible.
        QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        frame.DrawIcon(p);
        return image;
    };
    const auto inkOutside = [&](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0 && !icon.contains(x, y)) {
                    ADD_FAILURE() << "ink at " << x << "," << y;
                    return true;
                }
        return false;
    };
    const auto inkInside = [&](const QImage &image) {
        int count = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                count += qAlpha(image.pixel(x, y)) != 0;
        return count;
    };

    EXPECT_EQ(inkInside(paint()), 0); // no icon chosen yet
    for (TValueIcon kind : { TValueIcon::Current, TValueIcon::Temperature }) {
        frame.SetIcon(kind);
        const QImage image = paint();
        // Each icon kind must put more than 30 inked pixels inside its rectangle.
        EXPECT_GT(inkInside(image), 30);
        EXPECT_FALSE(inkOutside(image));
    }
    frame.hide();
    // A hidden frame draws no icon even though one has been chosen.
    EXPECT_EQ(inkInside(paint()), 0);
}
