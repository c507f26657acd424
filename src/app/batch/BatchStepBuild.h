#pragma once

#include "app/batch/BatchOptionTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillon::batch {

// The steps made of the values the command line gave them (see StepBuild).
std::optional<Step> BuildLoad(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildFill(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildSum(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildSave(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildYsm(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildDump(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildMap(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildClear(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildFillGaps(const StepSpec& row, const StepValues& values,
                                  std::string& error);
std::optional<Step> BuildChecksum(const StepSpec& row, const StepValues& values,
                                  std::string& error);
std::optional<Step> BuildCompare(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildExport(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildPut(const StepSpec& row, const StepValues& values, std::string& error);
std::optional<Step> BuildPutNumber(const StepSpec& row, const StepValues& values,
                                   std::string& error);
std::optional<Step> BuildPutString(const StepSpec& row, const StepValues& values,
                                   std::string& error);
std::optional<Step> BuildFillPattern(const StepSpec& row, const StepValues& values,
                                     std::string& error);

// "FIRST-LAST" as a range read stores it.
RangeText SplitRange(std::string_view range);

// A leading 0x (after the sign, where signs are allowed) is the hex that
// every number here is anyway; it must be followed by digits. The sign goes to sign.
std::optional<std::string_view> WithoutHexPrefix(std::string_view text, bool signs,
                                                 std::string& sign);

// 'text'.
std::string Quoted(std::string_view text);

} // namespace quillon::batch
