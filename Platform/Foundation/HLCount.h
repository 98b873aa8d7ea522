#pragma once

#include <QString>

// A count as the program's words write it, its thousands grouped: "1,999".
QString hlCount(qint64 count);
