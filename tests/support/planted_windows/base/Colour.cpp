#include <qcolor.h>
