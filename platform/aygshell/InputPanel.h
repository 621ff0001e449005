// The input panel's state, shared by the calls that show, hide and report it.
#pragma once

namespace standin {

bool InputPanelShown();
void SetInputPanelShown(bool shown);

}  // namespace standin
