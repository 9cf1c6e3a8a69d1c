#  include <QtGui>
