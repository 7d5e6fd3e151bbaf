#pragma once

// Small controls of the main window.

#include <QWidget>

// One tag of the current LED, shown by its picture in the main window's tags
// panel; a click asks for the LED table filtered on that tag.
class TQVTagControl : public QWidget
{
    Q_OBJECT

public:
    // Stores the tag index and takes the size of the tag's picture (0 × 0 for
    // a tag without one, or with one that cannot be decoded) as its fixed
    // size; shows the hand cursor, and the tag's caption as its tooltip.
    TQVTagControl(QWidget *owner, int tagIndex);

    int TagIndex() const { return FTagIndex; }

    // The tag's picture is drawn this faint: tags are a hint, not a control
    // that should compete with the results.
    static constexpr int TagOpacity = 96;

signals:
    // A left click on the control (pressed and released over it).
    void clicked(int tagIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int FTagIndex;
    bool FPressed = false;
};
