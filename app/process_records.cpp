#include "app/process_records.h"

CpuUsageSampler CpuUsage;
