#pragma once

// The download list: one row per transfer (its address, state, bytes and the
// last status text), kept by the sender's identity, and lines of text between
// them in the order they come. Its owner feeds it from the transfers'
// progress messages; the list knows nothing of the network.

#include <QHash>
#include <QTreeWidget>

class TDownloadList : public QTreeWidget
{
    Q_OBJECT
public:
    enum TColumn { colURL = 0, colState = 1, colBytes = 2, colStatus = 3 };

    explicit TDownloadList(QWidget *parent = nullptr);

    // Removes every row and line.
    void Clear();
    void AddLine(const QString &text);

    void SetURL(qint64 sender, const QString &url);
    void SetState(qint64 sender, const QString &state);
    void SetContentLength(qint64 sender, qint64 length);
    void SetReceived(qint64 sender, qint64 received);
    void SetStatus(qint64 sender, const QString &status);

    // The lines and row texts in order; a row as its four columns joined by " | ".
    QStringList Texts() const;
    bool HasRow(qint64 sender) const { return FRows.contains(sender); }
    QString RowText(qint64 sender, TColumn column) const;

private:
    struct TRow
    {
        QTreeWidgetItem *Item = nullptr;
        qint64 Length = -1;
        qint64 Received = 0;
    };
    // The sender's row, added at the end when it is new.
    TRow &Row(qint64 sender);
    void ShowBytes(const TRow &row);

    QHash<qint64, TRow> FRows;
};
