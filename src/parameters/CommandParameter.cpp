#include <kovra/CommandParameter.h>

namespace Kovra {

void CCommandParameter::Execute(bool verify) { Attached("Execute").Execute(verify); }
void CCommandParameter::operator()() { Attached("operator ()")(); }
bool CCommandParameter::IsDone(bool verify) { return Attached("IsDone").IsDone(verify); }

bool CCommandParameter::TryExecute() {
    return RunIf(AllowsWriting(), [&] { Execute(true); });
}

}  // namespace Kovra
