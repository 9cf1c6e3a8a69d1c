#pragma once
#include <QTableView>
#include <QtGui/QColor>
