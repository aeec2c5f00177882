// The attribute mapping on host files, for the layer's own listings and
// open descriptors.
#pragma once
#include <cstdint>
#include <string>

#include "platform/stat_times.h"

// Attribute bits of the file at hostPath whose (followed) status is st.
// freshArchive false: trust the archive state as last read (listings
// refresh it once for all their entries).
uint32_t AttributesOfHost(const std::string& hostPath, const HostStat& st, bool freshArchive = true);
// The same for the entry name of the directory open as dirFd (hostPath
// its full path, for the archive state): the hidden and system bits are
// read through the directory descriptor where the kernel can.
uint32_t AttributesOfHostAt(int dirFd, const char* name, const std::string& hostPath, const HostStat& st,
                            bool freshArchive = true);
// The read-only, hidden and system bits of an open file of that mode (the
// archive bit is left out: it is no property of the file itself).
uint32_t KeptAttributesOfDescriptor(int fd, uint32_t mode);
// hostPath: the name the descriptor was opened through ("" when unknown),
// kept with the archive state's record. withoutExtendedAttribute: the file
// is known to carry no hidden or system bits (it was just created), so they
// need not be read first.
bool SetDescriptorAttributes(int fd, const std::string& hostPath, uint32_t attributes,
                             bool withoutExtendedAttribute = false);
// SetDescriptorAttributes in two steps, for a file written on one thread
// and recorded on another: the mode and the extended attribute, with the
// file's status (taken before them) in *st; then the archive state's
// record under hostPath. false when a step failed (*st is then unusable
// when the first failed).
bool SetDescriptorBits(int fd, uint32_t attributes, bool withoutExtendedAttribute, HostStat* st);
bool RecordDescriptorAttributes(const std::string& hostPath, const HostStat& st, uint32_t attributes);
