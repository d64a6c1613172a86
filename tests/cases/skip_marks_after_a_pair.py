# flags: style=sections fences fence-style=skip fence-min-lines=2
class Status:
    OK = 200, "OK"  # fine
    NO = 201, "Nope"  # made
    YESS = 202, "Yes"  # taken
    MULTI_STATUS = 207, "Multi-Status"
    ALREADY_REPORTED = 208, "Already Reported"
    IM_USED = 226, "IM Used"
# output
class Status:
    # fmt: off
    # zorbel: aligned
    OK           = 200, "OK"    # fine
    NO           = 201, "Nope"  # made
    YESS         = 202, "Yes"   # taken
    MULTI_STATUS = 207, "Multi-Status"
    # fmt: on
    ALREADY_REPORTED = 208, "Already Reported"
    IM_USED = 226, "IM Used"
