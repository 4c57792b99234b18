# The DOS image comes here.
