#include <genicam/Export.h>
