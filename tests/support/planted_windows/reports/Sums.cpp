#include "reports/Sums.h"
#include "reports/frmsums.h"
#include "ui/Grid.h"
#include <QStringList>
