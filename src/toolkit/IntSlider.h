#pragma once

// A horizontal integer slider with a labelled scale that can stand in for a
// number edit: bound to an edit, it follows the edit's text and writes the
// position the user chooses back into it.

#include <QAbstractSlider>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;

// The position nearest to value among the multiples of step inside [min, max]
// and the two ends themselves, so both ends stay reachable on any step.
int SnapToStep(double value, int min, int max, int step);

// The position `steps` grid points away from value (negative: downwards); the
// grid is as for SnapToStep. A value off the grid first moves onto the grid
// point next to it in the direction of travel.
int StepFrom(int value, int min, int max, int step, int steps);

// Where the scale is marked and labelled for a track that shows pixelsPerUnit
// pixels per unit and needs labelSpace pixels between label centres.
struct TScaleMarks
{
    QList<int> Labels; // the ends always, multiples of LabelInterval between them
    QList<int> Ticks; // minor marks, ends included
    int LabelInterval = 0; // 0 when the range is empty
};
TScaleMarks ScaleMarks(int min, int max, int step, double pixelsPerUnit, double labelSpace);

class TIntSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    // Reads a number from the bound edit's text; nullopt when it is none.
    using TReader = std::function<std::optional<double>(const QString &text)>;

    explicit TIntSlider(QWidget *parent = nullptr);

    // The slider takes its position from the edit whenever the edit's text
    // changes, and writes the user's choices into it. Without a reader, "." and
    // "," both read as the decimal point. A null edit unbinds.
    void BindEdit(QLineEdit *edit, TReader reader = {});
    QLineEdit *BoundEdit() const;

    // The grid the user moves on (the single step).
    void SetStep(int step);
    int Step() const { return singleStep(); }

    // Takes the position from the bound edit's text now, without writing back.
    void ReadEdit();

    // The marks for the current size and font.
    TScaleMarks CurrentMarks() const;
    // Horizontal pixel centre of a position.
    int PositionX(int position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    // A position chosen by the user: snapped, shown and written into the edit.
    void Choose(int position);
    int PositionAtX(double x) const;
    QFont LabelFont() const;
    int LabelWidth() const;
    int TrackLeft() const;
    int TrackRight() const;

    QPointer<QLineEdit> FEdit;
    TReader FReader;
    QMetaObject::Connection FEditConnection;
    bool FWriting = false; // our own write into the edit is not read back
    bool FDragging = false;
    int FDragOffset = 0; // pointer to thumb centre while dragging
    int FWheelDelta = 0; // wheel eighths of a degree not yet turned into steps
};
