#include "model_panel.h"

#include "link/commands.h"
#include "widgets/comboboxcustom.h"

#include <QDebug>

using namespace calib;

ModelPanel::ModelPanel(DeviceSession *session, const Widgets &w, const QString &libraryDir, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_boxes{w.leftMic, w.rightMic, w.leftReceiver, w.rightReceiver}
    , m_libraryDir(libraryDir)
{
    for (const Component c : kComponents) {
        ComboBoxCustom *b = m_boxes[c];
        b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        b->setMinimumContentsLength(5);
        refresh(c);
        // Refilled on every press, before the list opens, so a file added
        // to the library meanwhile is there to pick.
        connect(b, &ComboBoxCustom::signalComboBoxClicked, this, [this, c] { refresh(c); });
    }

    // The session hands on only whole blocks (a short one is refused there).
    m_answers.on(cmd::Config, cfg::ReadDeviceModel,
                 [this](const QVector<uchar> &p) { showModelAnswer(p); });
}

QString ModelPanel::folder(Component c) const
{
    return folderPath(c, m_libraryDir);
}

QStringList ModelPanel::models(Component c) const
{
    return isMicrophone(c) ? m_micModels : m_receiverModels;
}

QStringList &ModelPanel::listOf(Component c)
{
    return isMicrophone(c) ? m_micModels : m_receiverModels;
}

void ModelPanel::refresh(Component c)
{
    ComboBoxCustom *b = m_boxes[c];
    const QString keptModel = b->currentText();
    const int keptIndex = qMax(0, b->currentIndex());

    QStringList &list = listOf(c);
    list = listModels(folder(c));

    b->clear();
    b->addItems(list);
    // By name: a new file sorting earlier must not move the selection to
    // another model, whose calibration would then be written.
    const int byName = keptModel.isEmpty() ? -1 : list.indexOf(keptModel);
    b->setCurrentIndex(byName >= 0 ? byName : keptIndex);
}

bool ModelPanel::hasEmptySelection() const
{
    for (const ComboBoxCustom *b : m_boxes) {
        if (b->currentText().isEmpty())
            return true;
    }
    return false;
}

Block ModelPanel::modelBlockFromPanel() const
{
    Block refused;
    if (hasEmptySelection()) {
        refused.error = tr("器件型号不得为空");
        return refused;
    }
    Records records;
    for (const Component c : kComponents) {
        const QString model = m_boxes[c]->currentText();
        const Table t = loadModelTable(folder(c), models(c), model);
        if (!t.ok()) {
            refused.error = t.error;
            return refused;
        }
        records[c] = Record{model, t.values};
    }
    return buildModelBlock(records);
}

DeviceRequests ModelPanel::readRequests() const
{
    return {m_answers.request(cmd::Config, cfg::ReadDeviceModel)};
}

DeviceRequests ModelPanel::writeRequests(QString *error) const
{
    const Block block = modelBlockFromPanel();
    if (!block.ok()) {
        if (error)
            *error = block.error;
        return {};
    }
    return {{cmd::Config, cfg::WriteDeviceModel, block.bytes}};
}

int ModelPanel::read()
{
    return m_session->submit(readRequests());
}

void ModelPanel::write()
{
    QString error;
    const DeviceRequests requests = writeRequests(&error);
    if (requests.isEmpty()) {
        m_session->showError(error);
        return;
    }
    m_session->submit(requests);
}

std::array<ReadBackCheck, kComponentCount> ModelPanel::check(const Records &records) const
{
    const auto fileTable = [this](Component c, const QString &model) {
        return loadModelTable(folder(c), models(c), model);
    };
    auto checks = checkReadBack(records, m_micModels, m_receiverModels, fileTable);
    // The kind's list is the newest listing; a box not pressed since may
    // still hold an older one, so the item is looked up in the box itself.
    for (const Component c : kComponents) {
        if (checks[c].index < 0)
            continue;
        checks[c].index = m_boxes[c]->findText(records[c].model, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (checks[c].index < 0)
            checks[c].mismatch = false;
    }
    return checks;
}

std::array<ReadBackCheck, kComponentCount> ModelPanel::selectModels(const Records &records)
{
    const auto checks = check(records);
    for (const Component c : kComponents)
        m_boxes[c]->setCurrentIndex(checks[c].index);
    return checks;
}

void ModelPanel::showRecords(const Records &records)
{
    const auto checks = selectModels(records);
    // The answer arrives while the rest of a read-all is still under way;
    // kept to the end, the last message stays in the status strip instead
    // of the success that would follow it.
    for (const QString &message : mismatchMessages(checks))
        m_session->failAtEnd(Outcome::badAnswer(message));
}

bool ModelPanel::showModelAnswer(const QVector<uchar> &answer)
{
    const std::optional<Records> records = decodeModelAnswer(answer);
    if (!records)
        return false;
    showRecords(*records);
    return true;
}
