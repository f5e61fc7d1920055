// The side bar's statistics items: 未结帐统计 (tag 1), 进出商品统计 (tag 2) and 账龄分析 (tag 3).
#pragma once

namespace kvl {

void RegisterStatisticsWindows();

} // namespace kvl
