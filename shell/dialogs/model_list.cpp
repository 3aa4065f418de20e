/*
 * Builds the model list the Options and Properties pages share. ListedModels gives the order, and
 * FillModelList puts each model's icon, name and code into a combo box. The two Entry functions
 * map a model code back to the row to select.
 */
#include "shell/dialogs/model_list.h"

#include <QComboBox>

#include "shell/dialogs/dialog_pictures.h"

namespace quib {

std::vector<MachineModel> ListedModels(bool withPentagon) {
    std::vector<MachineModel> models{Model48K, ModelPlus, Model128};
    if (withPentagon) models.push_back(ModelPentagon);
    models.insert(models.end(), {ModelPlus2, ModelPlus2A, ModelPlus3});
    return models;
}

int OptionsModelEntry(MachineModel model, bool withPentagon) {
    // This returns the fourth row even when the Pentagon is not listed, and in that list the
    // fourth row is the Plus 2.
    if (model == ModelPentagon) return 3;
    const std::vector<MachineModel> models = ListedModels(withPentagon);
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == model) return int(i);
    return -1;
}

int DetailsModelEntry(MachineModel model) {
    // This divides the distance from Model48K by 16, so codes 16 apart map to rows 0 to 5, and any
    // row outside that range gives -1.
    const int entry = (model - Model48K) / 16;
    return entry >= 0 && entry < 6 ? entry : -1;
}

void FillModelList(QComboBox* combo, bool withPentagon) {
    combo->clear();
    // The icons take the font height plus two, so they keep pace with the text size.
    const int h = combo->fontMetrics().height();
    combo->setIconSize(QSize(h + 2, h + 2));
    for (MachineModel model : ListedModels(withPentagon))
        combo->addItem(ModelIcon(model), QString::fromLatin1(ModelName(model)), model);
}

} // namespace quib
