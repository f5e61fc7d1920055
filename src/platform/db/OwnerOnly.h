// The books are nobody else's business: every file and folder the program makes
// for them is readable by its owner alone, whatever the process's umask would let
// others see. A file that takes the place of another keeps that one's mode instead
// (SafeFile), so a mode the owner chose survives every replacement.
#pragma once

#include <QFileDevice>
#include <QString>

namespace kvl::OwnerOnly {

// Read and write for the owner (0600).
inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Read, write and enter for the owner (0700).
inline constexpr QFileDevice::Permissions kFolder = kFile | QFileDevice::ExeOwner;

// Creates `folder` and every missing folder above it, each new one for the owner
// alone; folders that exist stay as they are. True when `folder` is a folder afterwards.
bool makePath(const QString &folder);

// Creates an empty file at `path` for the owner alone. Throws DbError when a file
// of that name exists or it cannot be made.
void createFile(const QString &path);

} // namespace kvl::OwnerOnly
