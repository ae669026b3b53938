"""How a run ends, and the exceptions of the package."""

# How a run ended: the KORVEN_* codes of include/korven.h.
NO_RUN = 0
COMPLETED = 1
ERROR_STOP = 2
STOP_CODE = 3
INPUT_ERROR = 4
NOT_HELD = 5

ENDINGS = {
    NO_RUN: "no run",
    COMPLETED: "completed",
    ERROR_STOP: "error stop",
    STOP_CODE: "stop code",
    INPUT_ERROR: "input error",
    NOT_HELD: "wall not held",
}


class KorvenError(Exception):
    """A run that did not complete. `status` is the engine's status code,
    `message` its closing message and `run` the Run with whatever the
    engine wrote before it stopped (None when the engine did not run)."""

    def __init__(self, text: str, status=None, message: str = "", run=None):
        super().__init__(text)
        self.status = status
        self.message = message
        self.run = run


class InputError(KorvenError, ValueError):
    """The input or the run's files could not be read or written. The
    message names the file, the line (and column) and the field or key;
    `run` is None when the input was refused before the engine ran."""


class StopCode(KorvenError):
    """A generator ended the run because the soil data cannot be used; the
    message holds the stop code."""


class ErrorStop(KorvenError):
    """An error stop ended the run (stations out of order, too much data,
    table data beyond the wall's end)."""


class NotHeld(KorvenError):
    """Nothing holds the wall against its load (no support, spring,
    specified deflection or soil short of its ultimate resistance): the
    equations have no solution."""


class RunTimeout(KorvenError, TimeoutError):
    """An isolated run (korven.run(..., isolate=True, timeout=...)) took
    longer than its timeout; its process was killed and nothing was read."""


BY_STATUS = {
    INPUT_ERROR: InputError,
    STOP_CODE: StopCode,
    ERROR_STOP: ErrorStop,
    NOT_HELD: NotHeld,
}


def input_error(message: str) -> InputError:
    """The InputError of a message of the library (file, line, key)."""
    return InputError(message, INPUT_ERROR, message)
