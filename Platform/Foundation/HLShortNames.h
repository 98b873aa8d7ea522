#pragma once

#include <QString>
#include <QStringView>

// A message as an alert shows it: every name in it longer than 40 characters is shortened in
// the middle, its start and end kept ("Summer in Lisbon wit… family (recovered)"), so that
// none runs off the alert's edge. A name is what the message quotes (“…”, spaces and all),
// each folder of a path on its own; outside quotes, each word.
QString hlShortNames(QStringView message);
