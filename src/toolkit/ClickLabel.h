#pragma once

// A label that acts on a left click, as hyperlink-like captions and small
// prompts do.

#include <QLabel>

class TClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TClickLabel(QWidget *parent = nullptr);
    explicit TClickLabel(const QString &text, QWidget *parent = nullptr);

    // Blue, underlined text with the hand cursor.
    void SetLinkStyle();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
