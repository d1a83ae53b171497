"""A Modbus RTU server of holding registers for the driver's interoperability test.

Registers 10 and 11 hold 1234 and -5; everything else starts at zero.
Usage: pymodbus_server.py <serial device>
"""
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer

logging.disable(logging.CRITICAL)

registers = ModbusSequentialDataBlock(0, [0] * 100)
registers.setValues(10, [1234, 0xFFFB])
store = ModbusSlaveContext(hr=registers, zero_mode=True)
context = ModbusServerContext(slaves={1: store}, single=False)
# A pseudo-terminal carries no parity bit, and this kernel refuses to keep one
# set on it (pyserial then fails to open the line), so the server side asks
# for none; the driver on the other side still asks for 8E1.
StartSerialServer(context=context, framer=ModbusRtuFramer, port=sys.argv[1], baudrate=19200,
                  parity="N", bytesize=8, stopbits=1, timeout=0.05, ignore_missing_slaves=True)
