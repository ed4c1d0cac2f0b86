"""The calendar of wenloutil from Python against Python's own datetime: day sequence numbers,
days of the year and month lengths over a table and a sweep, quarter-months by their rule, the
counts of whole periods against a day-by-day walk, and the failures as ValueError with the
library's message and no state carried from call to call, also between threads that take one
lock for every call. Input outside the calendar as the contract takes it, and refused with
strict=True; days beyond 32 bits refused rather than wrapped."""
import datetime
import inspect
import random
import re
import threading

import pytest

import wenlo

from conftest import days, record_line, write_daily

CALENDAR = ["datesequence", "sequencedate", "juliandaytoseqnum", "seqnumtojulianday",
            "daysinmonth", "islastdayofmonth", "enddayofqtrmon", "qtrmonnumber",
            "isfirstdayofqtrmon", "islastdayofqtrmon", "firstdayofqtrmon", "lastdayofqtrmon",
            "getnumyears", "getnummonths", "getnumqtrmons", "getnumweeks"]

# 1 March of year 0 is day 1; datetime counts 1 January of year 1 as its day 1.
OFFSET = wenlo.datesequence(1, 1, 2000) - datetime.date(2000, 1, 1).toordinal()


def seqnum(date):
    return date.toordinal() + OFFSET


def date_of(number):
    return datetime.date.fromordinal(number - OFFSET)


@pytest.mark.parametrize("date, number", [
    (datetime.date(2000, 1, 1), 730426),
    (datetime.date(1, 1, 1), 307),
    (datetime.date(1970, 1, 1), 719469),
    (datetime.date(1900, 2, 28), 693960),
    (datetime.date(1900, 3, 1), 693961),
    (datetime.date(2000, 2, 29), 730485),
    (datetime.date(9999, 12, 31), 3652365),
])
def test_known_days_have_their_sequence_numbers(date, number):
    assert wenlo.datesequence(date.day, date.month, date.year) == number
    assert wenlo.sequencedate(number) == (date.day, date.month, date.year)


def test_every_day_from_year_1_to_9999_agrees_with_datetime():
    # Every day of 1890-2110, and every 29th day beyond, through every routine on dates.
    first, last = datetime.date(1, 1, 1).toordinal(), datetime.date(9999, 12, 31).toordinal()
    dense = range(datetime.date(1890, 1, 1).toordinal(), datetime.date(2110, 12, 31).toordinal())
    for ordinal in sorted(set(range(first, last + 1, 29)) | set(dense) | {last}):
        date = datetime.date.fromordinal(ordinal)
        number = ordinal + OFFSET
        assert wenlo.datesequence(date.day, date.month, date.year) == number
        assert wenlo.sequencedate(number) == (date.day, date.month, date.year)
        julian = date.timetuple().tm_yday
        assert wenlo.seqnumtojulianday(number) == (julian, date.year)
        assert wenlo.juliandaytoseqnum(date.year, julian) == number
        last_of_month = ordinal == last or datetime.date.fromordinal(ordinal + 1).day == 1
        assert wenlo.islastdayofmonth(date.day, date.month, date.year) == last_of_month
        if date.day == 1 and date.year < 9999:
            length = ((date.replace(day=28) + datetime.timedelta(days=4)).replace(day=1)
                      - date).days
            assert wenlo.daysinmonth(date.month, date.year) == length


def test_day_and_month_count_on_linearly():
    assert wenlo.datesequence(30, 2, 1990) == seqnum(datetime.date(1990, 3, 2))
    assert wenlo.datesequence(0, 3, 1990) == seqnum(datetime.date(1990, 2, 28))
    assert wenlo.datesequence(1, 13, 1990) == seqnum(datetime.date(1991, 1, 1))
    assert wenlo.datesequence(1, -9, 1990) == seqnum(datetime.date(1989, 3, 1))
    assert wenlo.daysinmonth(13, 1999) == 31


def quarter_months(length):
    """The days of quarter-months 1 to 4 of a month of the given length, by their rule."""
    ends = [7, 14, 21] if length <= 29 else [8, 15, 23]
    starts = [1] + [end + 1 for end in ends]
    return list(zip(starts, ends + [length]))


def test_quarter_months_follow_their_rule_in_every_month_of_four_centuries():
    for year in range(1900, 2300):
        for month in range(1, 13):
            length = wenlo.daysinmonth(month, year)
            quarters = quarter_months(length)
            assert [wenlo.enddayofqtrmon(length, k) for k in range(5)] == [0] + [
                end for _, end in quarters]
            for number, (start, end) in enumerate(quarters, 1):
                for day in range(start, end + 1):
                    assert wenlo.qtrmonnumber(day, month, year) == number
                    assert wenlo.firstdayofqtrmon(day, month, year) == start
                    assert wenlo.lastdayofqtrmon(day, month, year) == end
                    assert wenlo.isfirstdayofqtrmon(day, month, year) == (day == start)
                    assert wenlo.islastdayofqtrmon(day, month, year) == (day == end)
    assert wenlo.qtrmonnumber(0, 5, 2000) == 1
    assert not wenlo.isfirstdayofqtrmon(32, 1, 2000)


def walked_counts(start, end):
    """Whole years, months, quarter-months and weeks in [start, end], one day at a time."""
    years = months = quarters = 0
    day = start
    while day <= end:
        date = date_of(day)
        length = wenlo.daysinmonth(date.month, date.year)
        if date.day == 1 and date.month == 1 and seqnum(date.replace(month=12, day=31)) <= end:
            years += 1
        if date.day == 1 and day + length - 1 <= end:
            months += 1
        for first, last in quarter_months(length):
            if date.day == first and day + (last - first) <= end:
                quarters += 1
        day += 1
    return years, months, quarters, max(0, (end - start + 1) // 7)


def test_period_counts_agree_with_a_day_by_day_walk():
    rng = random.Random(5)
    base = seqnum(datetime.date(1999, 12, 1))
    spans = [(base, base + 30), (base + 1, base + 400), (base, base), (base + 3, base + 10)]
    spans += [(s, s + rng.randrange(0, 1200)) for s in
              (base + rng.randrange(0, 3000) for _ in range(60))]
    for start, end in spans:
        # A span that holds no whole period may count 0 or less; the walk counts 0.
        counted = (max(0, wenlo.getnumyears(start, end)), max(0, wenlo.getnummonths(start, end)),
                   max(0, wenlo.getnumqtrmons(start, end)), wenlo.getnumweeks(start, end))
        assert counted == walked_counts(start, end), (date_of(start), date_of(end))


@pytest.mark.parametrize("call, message", [
    (lambda: wenlo.datesequence(1, 1, 0), "Year .LE. BaseYear"),
    (lambda: wenlo.datesequence(1, 1, -4), "Year .LE. BaseYear"),
    (lambda: wenlo.sequencedate(-1), "SequenceNumber <0 not allowed."),
    (lambda: wenlo.seqnumtojulianday(-5), "SequenceNumber <0 not allowed."),
    (lambda: wenlo.juliandaytoseqnum(0, 1), "Year .LE. BaseYear"),
    (lambda: wenlo.daysinmonth(2, 0), "Year .LE. BaseYear"),
    (lambda: wenlo.islastdayofmonth(31, 12, 0), "Year .LE. BaseYear"),
    (lambda: wenlo.qtrmonnumber(5, 1, 0), "Year .LE. BaseYear"),
    (lambda: wenlo.firstdayofqtrmon(5, 1, 0), "Year .LE. BaseYear"),
    (lambda: wenlo.getnummonths(1, 100), "Year .LE. BaseYear"),
    (lambda: wenlo.getnumyears(-1, 100), "SequenceNumber <0 not allowed."),
    (lambda: wenlo.getnumqtrmons(306, 400), "Year .LE. BaseYear"),
])
def test_failures_raise_value_error_with_the_librarys_message(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message
    # The next call starts afresh: a good date reads, and gives its own result.
    assert wenlo.datesequence(1, 1, 2000) == 730426


def test_no_result_is_handed_back_from_an_earlier_call():
    assert wenlo.qtrmonnumber(20, 1, 2000) == 3
    with pytest.raises(ValueError, match="beyond the end of its month"):
        wenlo.qtrmonnumber(32, 1, 2000)
    assert wenlo.enddayofqtrmon(28, 3) == 21
    with pytest.raises(ValueError, match="no quarter-months"):
        wenlo.enddayofqtrmon(27, 3)
    assert wenlo.enddayofqtrmon(27, 0) == 0 and wenlo.enddayofqtrmon(31, 5) == 0
    assert wenlo.getnumyears(1, 1000) == 1
    with pytest.raises(ValueError):
        wenlo.getnumyears(-1, 1000)
    with pytest.raises(ValueError, match="32-bit range"):
        wenlo.datesequence(1, 1, 2 ** 31)


def test_threads_that_take_one_lock_for_every_call_get_what_one_thread_gets(tmp_path):
    """The package keeps process-wide state (the open-file table, the calendar's error state), so
    it asks threads to take one lock for every call. So used, each call gives what it gives in
    one thread, failures and their messages included, however the threads' calls interleave."""
    good = write_daily(tmp_path / "OUTPUT01.SUP",
                       [record_line(d, [k, -k, 0.5, 0, 1e-3, 7]) for k, d in
                        enumerate(days(datetime.date(1999, 12, 30), 40))])
    bad = write_daily(tmp_path / "OUTPUT02.SUP",
                      [record_line(datetime.date(2000, 1, 1), [1] * 6), "02012000 abc"])
    calls = [
        lambda: wenlo.datesequence(1, 1, 2000),
        lambda: wenlo.daysinmonth(2, 0),
        lambda: wenlo.sequencedate(730426),
        lambda: wenlo.qtrmonnumber(32, 1, 2000),
        lambda: wenlo.getnumyears(1, 1000),
        lambda: wenlo.getnumyears(-1, 1000),
        lambda: wenlo.enddayofqtrmon(28, 3),
    ]

    def read(path):
        arrays = wenlo.read_daily(path, as_frame=False)
        return arrays.dates.tobytes(), arrays.values.tobytes()

    calls += [lambda: read(good), lambda: read(bad)]

    def outcome(call):
        try:
            return "result", call()
        except ValueError as error:
            return type(error).__name__, str(error)

    alone = [outcome(call) for call in calls]
    assert {kind for kind, _ in alone} == {"result", "ValueError", "FormatError"}
    lock = threading.Lock()
    seen = {}

    def worker(seed):
        rng = random.Random(seed)
        mine = []
        for _ in range(400):
            index = rng.randrange(len(calls))
            with lock:
                mine.append((index, outcome(calls[index])))
        seen[seed] = mine

    threads = [threading.Thread(target=worker, args=(seed,)) for seed in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=60)
    assert sorted(seen) == [0, 1, 2, 3]
    for mine in seen.values():
        for index, got in mine:
            assert got == alone[index], index


def test_every_function_takes_strict_as_a_keyword_only():
    for name in CALENDAR:
        parameter = inspect.signature(getattr(wenlo, name)).parameters["strict"]
        assert parameter.kind is inspect.Parameter.KEYWORD_ONLY and parameter.default is False


START_AFTER_END = (730426, 730400)
FIRST_DAY_OF_YEAR_0 = "before the calendar's first day, 1 January of year 1 (307)"

# Input outside the calendar: what the library's contract gives for it, and the ValueError that
# strict=True raises instead.
OUTSIDE_THE_CALENDAR = [
    ("datesequence", (31, 2, 2000), 730487, "day 31 is no day of month 2 of 2000 (29 days)"),
    ("datesequence", (0, 3, 2000), 730485, "day 0 is no day of month 3 of 2000 (31 days)"),
    ("datesequence", (1, 13, 1999), 730426, "month 13 is no month of the year (1 to 12)"),
    ("sequencedate", (0,), (0, 3, 0), "seqnum 0 is no day, " + FIRST_DAY_OF_YEAR_0),
    ("sequencedate", (306,), (31, 12, 0),
     "seqnum 306 is a day of year 0 (day 31, month 12), " + FIRST_DAY_OF_YEAR_0),
    ("juliandaytoseqnum", (1999, 0), 730060, "julianday 0 is no day of 1999 (365 days)"),
    ("juliandaytoseqnum", (2000, 367), 730792, "julianday 367 is no day of 2000 (366 days)"),
    ("daysinmonth", (13, 1999), 31, "month 13 is no month of the year (1 to 12)"),
    ("islastdayofmonth", (32, 1, 2000), False, "day 32 is no day of month 1 of 2000 (31 days)"),
    ("enddayofqtrmon", (31, 5), 0, "quarter-month 5 is none of 0 to 4"),
    ("enddayofqtrmon", (27, 0), 0,
     "a month of 27 days has no quarter-months (months have 28 to 31 days)"),
    ("qtrmonnumber", (0, 5, 2000), 1, "day 0 is no day of month 5 of 2000 (31 days)"),
    ("isfirstdayofqtrmon", (1, 5, 0), True, "Year .LE. BaseYear"),
    ("isfirstdayofqtrmon", (32, 1, 2000), False, "day 32 is no day of month 1 of 2000 (31 days)"),
    ("islastdayofqtrmon", (0, 1, 2000), False, "day 0 is no day of month 1 of 2000 (31 days)"),
    ("firstdayofqtrmon", (31, 4, 2001), 24, "day 31 is no day of month 4 of 2001 (30 days)"),
    ("lastdayofqtrmon", (0, 4, 2001), 8, "day 0 is no day of month 4 of 2001 (30 days)"),
    ("getnumyears", START_AFTER_END, -1, "the end, 730400, lies before the start, 730426"),
    ("getnumyears", (100, 1000), 1,
     "start 100 is a day of year 0 (day 8, month 6), " + FIRST_DAY_OF_YEAR_0),
    ("getnummonths", START_AFTER_END, -1, "the end, 730400, lies before the start, 730426"),
    ("getnumqtrmons", START_AFTER_END, -4, "the end, 730400, lies before the start, 730426"),
    ("getnumweeks", START_AFTER_END, 0, "the end, 730400, lies before the start, 730426"),
    ("getnumweeks", (-5, 10), 2, "SequenceNumber <0 not allowed."),
]


@pytest.mark.parametrize("name, arguments, contract, refusal", OUTSIDE_THE_CALENDAR)
def test_strict_refuses_what_the_contract_takes_as_counting_on(name, arguments, contract,
                                                              refusal):
    function = getattr(wenlo, name)
    assert function(*arguments) == contract
    assert function(*arguments, strict=False) == contract
    with pytest.raises(ValueError) as raised:
        function(*arguments, strict=True)
    assert str(raised.value) == refusal


def test_strict_takes_every_day_of_the_calendar_as_it_is():
    first, last = datetime.date(1, 1, 1).toordinal(), datetime.date(9999, 12, 31).toordinal()
    for ordinal in range(first, last, 97):
        date = datetime.date.fromordinal(ordinal)
        day, month, year = date.day, date.month, date.year
        number = seqnum(date)
        julian = date.timetuple().tm_yday
        assert wenlo.datesequence(day, month, year, strict=True) == number
        assert wenlo.sequencedate(number, strict=True) == (day, month, year)
        assert wenlo.juliandaytoseqnum(year, julian, strict=True) == number
        assert wenlo.seqnumtojulianday(number, strict=True) == (julian, year)
        assert wenlo.daysinmonth(month, year, strict=True) == wenlo.daysinmonth(month, year)
        for routine in ("islastdayofmonth", "qtrmonnumber", "isfirstdayofqtrmon",
                        "islastdayofqtrmon", "firstdayofqtrmon", "lastdayofqtrmon"):
            function = getattr(wenlo, routine)
            assert function(day, month, year, strict=True) == function(day, month, year)
        for count in ("getnumyears", "getnummonths", "getnumqtrmons", "getnumweeks"):
            function = getattr(wenlo, count)
            assert function(number, number + 400, strict=True) == function(number, number + 400)
    for length in range(28, 32):
        assert [wenlo.enddayofqtrmon(length, k, strict=True) for k in range(5)] == [
            wenlo.enddayofqtrmon(length, k) for k in range(5)]


LAST_DAY = re.escape("lies beyond the calendar's last day, 8 September 5879610 (2147483647)")


@pytest.mark.parametrize("strict", [False, True])
def test_a_day_beyond_32_bits_raises_rather_than_wrap(strict):
    assert wenlo.datesequence(8, 9, 5879610, strict=strict) == 2 ** 31 - 1
    assert wenlo.juliandaytoseqnum(5879610, 251, strict=strict) == 2 ** 31 - 1
    assert wenlo.sequencedate(2 ** 31 - 1, strict=strict) == (8, 9, 5879610)
    beyond = [lambda: wenlo.datesequence(9, 9, 5879610, strict=strict),
              lambda: wenlo.datesequence(1, 1, 2 ** 31 - 1, strict=strict),
              lambda: wenlo.juliandaytoseqnum(5879610, 252, strict=strict)]
    if not strict:  # a day or a month that counts on that far
        beyond += [lambda: wenlo.datesequence(1, 2 ** 31 - 1, 1),
                   lambda: wenlo.datesequence(2 ** 31 - 1, 1, 2000),
                   lambda: wenlo.juliandaytoseqnum(2000, 2 ** 31 - 1)]
    for call in beyond:
        with pytest.raises(ValueError, match=LAST_DAY):
            call()
