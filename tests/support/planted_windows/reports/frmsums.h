#pragma once
#include <QWidget>
#include "ui/Grid.h"
#include "reports/Sums.h"
