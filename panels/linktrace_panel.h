#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class DeviceSession;
class LinkTap;
class LinkTraceFilter;
class LinkTraceModel;
class QComboBox;
class QLabel;
class QTableView;
class QWidget;

// "通信记录": a window of its own listing every frame on the line, with the
// fault counters, a filter by command, and an export as CSV. It listens to
// the serial worker's tap only while it is shown; closed, it costs the link
// nothing. What arrives is taken in batches, at most every kBatchMs, so a
// transfer does not wake the window once per frame.
class LinkTracePanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBatchMs = 50;

    // `windowParent`: the main window, which the trace window stays with.
    LinkTracePanel(DeviceSession *session, QWidget *windowParent, QObject *parent = nullptr);
    ~LinkTracePanel() override;

    // Opens the window, or brings it to the front.
    void show();
    // Built by the first show().
    QWidget *window() const;
    LinkTraceModel *model() const { return m_model; }
    bool listening() const { return m_listening; }

    // Shows only the rows of the command at `index` of the filter list (0:
    // every command).
    void filterChanged(int index);
    // The rows shown, to a CSV file the technician picks.
    void exportCsv();
    void clear();

private:
    void build();
    void startListening();
    void stopListening();
    void takeBatch();
    void showCounters();
    void showStatus(const QString &text, bool ok);
    bool eventFilter(QObject *watched, QEvent *event) override;

    DeviceSession *m_session;
    LinkTap *m_tap;
    QWidget *m_windowParent;
    LinkTraceModel *m_model;
    LinkTraceFilter *m_filter;
    QTimer m_batch;
    bool m_listening = false;

    QPointer<QWidget> m_window;
    QComboBox *m_commands = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_counters = nullptr;
    QLabel *m_status = nullptr;
};
