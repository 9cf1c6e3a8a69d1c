#include "reports/frmsums.h"
#include <QPainter>
