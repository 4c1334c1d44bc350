-- Initial rows of the delivered business database. The built-in account's password
-- arrives as plain text and is replaced by its hash on the first start.
INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('MASTER', 'KOVBRN', 'ADMINISTRADOR');
INSERT INTO TVERSAO (VERSAO, DATA_AUTALIZACAO, HORA_ATUALIZACAO) VALUES ('1.0.0', CURRENT_DATE, CURRENT_TIME);
COMMIT;
