#pragma once
// The list of models with their icons, as the Options' Hardware page and the
// Properties' Details page show it.
#include <vector>

#include "machine/models.h"

class QComboBox;

namespace quib {

// The models offered, in order; the Pentagon only when asked (bModelX).
std::vector<MachineModel> ListedModels(bool withPentagon);

// The entry the Options select for a configured model: a Pentagon code
// selects the fourth entry, whether or not the Pentagon is listed. -1 for a
// code that is no model.
int OptionsModelEntry(MachineModel model, bool withPentagon);

// The entry the Properties page shows for the live model (the Pentagon shows
// as the 128), with the Pentagon never listed.
int DetailsModelEntry(MachineModel model);

// Fills `combo` with the icons and names of ListedModels(withPentagon); each
// entry's data is its model code.
void FillModelList(QComboBox* combo, bool withPentagon);

} // namespace quib
