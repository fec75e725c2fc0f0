#include "SearchDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Appearance.h"
#include "data/ClientDataSet.h"
#include "host/DialogRows.h"

namespace pedweb::qtui {

std::optional<int> runSearchDialog(QWidget* parent, data::ClientDataSet& ds) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Procurar"));
    auto* form = new QFormLayout(&dialog);
    auto* fields = new QComboBox(&dialog);
    for (const auto& f : ds.fields())
        if (f->visible()) fields->addItem(qs(f->displayLabel()), f->index());
    auto* value = new QLineEdit(&dialog);
    auto* status = new QLabel(&dialog);
    auto* buttons = new QDialogButtonBox(&dialog);
    auto* find = buttons->addButton(QStringLiteral("Procurar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    find->setDefault(true);
    form->addRow(QStringLiteral("Campo:"), fields);
    form->addRow(QStringLiteral("Valor:"), value);
    form->addRow(status);
    form->addRow(buttons);
    std::optional<int> found;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const auto& field = *ds.fields()[static_cast<std::size_t>(fields->currentData().toInt())];
        int row = host::searchRow(ds, field, value->text().toStdString());
        if (row < 0) {
            status->setText(QStringLiteral("Nenhum registro encontrado."));
            return;
        }
        found = row;
        dialog.accept();
    });
    value->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return found;
}

}  // namespace pedweb::qtui
