// ADMIN, the user and the profile that the users' and profiles' windows keep
// from being renamed, restricted or removed.
#pragma once

#include <QString>

#include "forms/text_helpers.h"

namespace orvalda {

inline const QString kAdmin = QStringLiteral("ADMIN");

// Whether a typed code names ADMIN: surrounding blanks and case do not count.
inline bool esAdmin(const QString& codi) { return TreuBlancs(codi).compare(kAdmin, Qt::CaseInsensitive) == 0; }

}  // namespace orvalda
