/*
 * Forwards command calls to the node obtained through Attached.
 */
#include <kovra/CommandParameter.h>

#include "parameters/ParameterConstructors.h"

namespace Kovra {

KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CCommandParameter, GenApi::ICommand);

void CCommandParameter::Execute(bool verify) { Attached("Execute").Execute(verify); }
void CCommandParameter::operator()() { Attached("operator ()")(); }
bool CCommandParameter::IsDone(bool verify) { return Attached("IsDone").IsDone(verify); }

// The lambda defers execution until write access has been tested; the command then runs with
// verification on.
bool CCommandParameter::TryExecute() {
    return RunIf(AllowsWriting(), [&] { Execute(true); });
}

}  // namespace Kovra
