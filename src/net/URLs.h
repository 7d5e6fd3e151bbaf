#pragma once

// Resolving a redirect target against the URL that answered with it.

#include <QByteArray>

// ref (a "Location" value) against base: absolute references, fragments and
// script links as they are; "//host/..." with base's scheme; "/path" on base's
// host; a relative path against base's folder, "../" climbing no higher than
// the host.
QByteArray ResolveURL(const QByteArray &base, const QByteArray &ref);
