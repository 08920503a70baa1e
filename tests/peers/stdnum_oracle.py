#!/usr/bin/python3
"""Check digits from python-stdnum, an independent implementation, for the
forms tests. Reads one case a line, "kind<TAB>value", and writes one answer a
line, in the same order:

  nif     digits                  -> the DNI check letter
  ccc     20-digit account        -> its two control digits
  iban    national part + country -> the two IBAN check digits (02-98)
  esiban  full Spanish IBAN       -> "valid" or "invalid"
  anyiban full IBAN of any country -> "valid" or "invalid"
  at02    SEPA creditor identifier -> "valid" or "invalid"
"""
import sys

from stdnum import iban as any_iban
from stdnum import util
from stdnum.es import ccc, dni
from stdnum.es import iban as es_iban
from stdnum.eu import at_02
from stdnum.iso7064 import mod_97_10


def iban_digits(text):
    number = util.clean(text, ' -').upper()
    digits = mod_97_10.calc_check_digits(number)
    assert mod_97_10.is_valid(number + digits)
    return digits


def answer(kind, value):
    if kind == 'nif':
        return dni.calc_check_digit(value)
    if kind == 'ccc':
        return ccc.calc_check_digits(value)
    if kind == 'iban':
        return iban_digits(value)
    if kind == 'esiban':
        return 'valid' if es_iban.is_valid(value) else 'invalid'
    if kind == 'anyiban':
        return 'valid' if any_iban.is_valid(value) else 'invalid'
    if kind == 'at02':
        return 'valid' if at_02.is_valid(value) else 'invalid'
    raise ValueError('unknown kind ' + kind)


for line in sys.stdin:
    kind, _, value = line.rstrip('\n').partition('\t')
    print(answer(kind, value))
