#pragma once
// Product identity: the build settings that name the program, its maker and its per-user folders.

namespace omProduct {

inline constexpr const char* kOrganisationName = "Quillstead";
inline constexpr const char* kOrganisationDomain = "quillstead.org";
inline constexpr const char* kApplicationName = "Quillstead";
// Reverse-domain identifier (start-up lock and single-instance socket names).
inline constexpr const char* kReverseDomainId = "org.quillstead.Quillstead";
// Two-part version: the per-user data folder and the Qt application version.
inline constexpr const char* kVersion = "9.0";
// Four-part version written into documents.
inline constexpr const char* kVersionFull = "9.0.0.0";

}  // namespace omProduct
