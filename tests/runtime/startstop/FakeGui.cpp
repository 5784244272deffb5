/*
 * Forwards KovraImageWindow_Terminate to the function given to ConnectGui, which must come first;
 * the pointer is not owned.
 */
#include <functional>

#include <genicam/Export.h>

namespace {
const std::function<int()>* g_terminate = nullptr;
}

extern "C" KOVRA_API void ConnectGui(const std::function<int()>* terminate) { g_terminate = terminate; }
extern "C" KOVRA_API int KovraImageWindow_Terminate() { return (*g_terminate)(); }
